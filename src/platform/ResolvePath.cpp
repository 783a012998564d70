#include "platform/ResolvePath.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "platform/Text.h"

namespace quarn {
namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The entry of dir whose name equals component ignoring letter case; empty when none.
std::string FindFolded(const std::string& dir, const std::string& component) {
    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.empty() ? "." : dir.c_str()), ::closedir);
    if (!d) return {};
    const std::string want = Utf8FoldCase(component);
    std::string found;
    while (const dirent* e = ::readdir(d.get())) {
        const std::string name = e->d_name;
        if (Utf8FoldCase(name) != want) continue;
        // Several names may fold alike; take the smallest so the choice does not depend on
        // the directory's order.
        if (found.empty() || name < found) found = name;
    }
    return found;
}

}  // namespace

std::string ResolvePath(std::string_view name) {
    if (name.empty()) return {};
    std::string path(name);
    for (char& c : path)
        if (c == '\\') c = '/';
    if (Exists(path)) return path;

    std::string result;
    size_t pos = 0;
    if (path[0] == '/') {
        result = "/";
        pos = 1;
    }
    bool resolving = true;  // once a component is missing, the rest is kept as written
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos) slash = path.size();
        const std::string component = path.substr(pos, slash - pos);
        pos = slash + 1;
        if (component.empty()) continue;
        std::string next = result;
        if (!next.empty() && next.back() != '/') next += '/';
        if (resolving && component != "." && component != ".." && !Exists(next + component)) {
            const std::string folded = FindFolded(result, component);
            if (!folded.empty()) {
                next += folded;
            } else {
                next += component;
                resolving = false;
            }
        } else {
            next += component;
        }
        result = next;
    }
    if (path.back() == '/' && !result.empty() && result.back() != '/') result += '/';
    return result;
}

std::string ResolveScriptPath(std::string_view cp1250Name) { return ResolvePath(Cp1250ToUtf8(cp1250Name)); }

std::string ExecutablePath() {
    std::string buffer(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) return {};
    buffer.resize(static_cast<size_t>(n));
    return buffer;
}

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace quarn
