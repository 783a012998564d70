#include "platform/ResolvePath.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/Cp1250.h"

namespace quarn {
namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The entries of dir whose names equal component ignoring letter case, sorted.
std::vector<std::string> FoldedEntries(const std::string& dir, const std::string& component) {
    std::vector<std::string> found;
    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.empty() ? "." : dir.c_str()), ::closedir);
    if (!d) return found;
    const std::string want = Utf8FoldCase(component);
    while (const dirent* e = ::readdir(d.get())) {
        const std::string name = e->d_name;
        if (name != "." && name != ".." && Utf8FoldCase(name) == want) found.push_back(name);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The entry of dir whose name equals component ignoring letter case; empty when none. Several
// names may fold alike: the smallest is taken, so the choice does not depend on the directory's
// order.
std::string FindFolded(const std::string& dir, const std::string& component) {
    const std::vector<std::string> found = FoldedEntries(dir, component);
    return found.empty() ? std::string() : found.front();
}

std::string Join(const std::string& dir, const std::string& name) {
    return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

// The name with '\\' turned into '/'.
std::string Slashed(std::string_view name) {
    std::string path(name);
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

// Finds path's components (an absolute path from the root, a relative one from base, "" being the
// current folder) as ResolvePath does.
std::string ResolveFrom(const std::string& base, const std::string& path) {
    std::string result = path[0] == '/' ? "/" : base;
    size_t pos = path[0] == '/' ? 1 : 0;
    if (const std::string whole = Join(result, path.substr(pos)); Exists(whole)) return whole;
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

// Every existing path that path stands for, found from base as ResolveFrom does.
std::vector<std::string> MatchFrom(const std::string& base, const std::string& path) {
    std::vector<std::string> matches{path[0] == '/' ? "/" : base};
    size_t pos = 0;
    while (pos <= path.size() && !matches.empty()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos) slash = path.size();
        const std::string component = path.substr(pos, slash - pos);
        pos = slash + 1;
        if (component.empty()) continue;
        std::vector<std::string> next;
        for (const std::string& dir : matches) {
            if (component == "." || component == "..") {
                if (Exists(Join(dir, component))) next.push_back(Join(dir, component));
                continue;
            }
            for (const std::string& entry : FoldedEntries(dir, component)) next.push_back(Join(dir, entry));
        }
        matches = std::move(next);
    }
    return matches;
}

// The folder that ScriptFolderLookup names; empty while there is none.
std::string gScriptFolder;

// Where a name from a script is found from: the current folder (""), unless the name is found
// only beside the script.
const std::string& ScriptNameBase(const std::string& path) {
    static const std::string current;
    const bool besideScript = path[0] != '/' && !gScriptFolder.empty() && !Exists(ResolveFrom(current, path)) &&
                              Exists(ResolveFrom(gScriptFolder, path));
    return besideScript ? gScriptFolder : current;
}

}  // namespace

std::string ResolvePath(std::string_view name) { return name.empty() ? std::string() : ResolveFrom({}, Slashed(name)); }

std::vector<std::string> MatchingPaths(std::string_view name) {
    return name.empty() ? std::vector<std::string>() : MatchFrom({}, Slashed(name));
}

ScriptFolderLookup::ScriptFolderLookup(std::string_view scriptFile) : previous_(std::move(gScriptFolder)) {
    const std::filesystem::path script = ResolvePath(scriptFile);
    gScriptFolder.clear();
    // A script in the current folder adds no other.
    if (script.parent_path().empty()) return;
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(script.parent_path(), ec);
    if (!ec) gScriptFolder = folder.lexically_normal().string();
}

ScriptFolderLookup::~ScriptFolderLookup() { gScriptFolder = std::move(previous_); }

std::string ResolveScriptName(std::string_view name) {
    if (name.empty()) return {};
    const std::string path = Slashed(name);
    return ResolveFrom(ScriptNameBase(path), path);
}

std::string ResolveScriptPath(std::string_view cp1250Name) { return ResolveScriptName(Cp1250ToUtf8(cp1250Name)); }

std::vector<std::string> MatchingScriptPaths(std::string_view cp1250Name) {
    if (cp1250Name.empty()) return {};
    const std::string path = Slashed(Cp1250ToUtf8(cp1250Name));
    return MatchFrom(ScriptNameBase(path), path);
}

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
