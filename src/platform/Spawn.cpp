/*
 * Starts external programs without a shell: a command line is split into words, the first word is
 * located as an executable file, and posix_spawn runs it with the current environment. Each child
 * is reaped by its own detached thread, so the caller never waits. Every lookup goes through
 * ResolvePath, so names also match ignoring letter case.
 */
#include "platform/Spawn.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/ResolvePath.h"
#include "platform/Cp1250.h"

extern char** environ;

namespace quarn {
namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat st;
    // A regular file the process may execute is needed; a directory with execute permission does
    // not count.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool Start(const std::vector<std::string>& args, const std::string& program, std::string* error) {
    std::vector<char*> argv;
    // posix_spawn takes non-const char pointers; the strings of args outlive the call, and the
    // array ends with the null entry argv needs.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    const int rc = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        if (error) *error = "cannot start " + program + ": " + std::strerror(rc);
        return false;
    }
    // Reap the child when it ends, so that no zombie is left behind.
    std::thread([pid] {
        int status;
        // Retries only when a signal interrupted the wait; any other failure ends the thread.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
    std::vector<std::string> args;
    std::string current;
    bool inWord = false, quoted = false;
    for (char c : commandLine) {
        // A quote toggles quoting and starts a word even if nothing follows it, so a "b c" ""
        // yields three words: a, then b c, then an empty one.
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord) args.push_back(current);
            current.clear();
            inWord = false;
        } else {
            current += c;
            inWord = true;
        }
    }
    if (inWord) args.push_back(current);
    return args;
}

std::string FindProgram(const std::string& name) {
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) {
        const std::string p = ResolvePath(name);
        return IsExecutableFile(p) ? p : std::string();
    }
    // The current folder is searched before PATH, and a file found there is returned as "./name",
    // a path with a directory part.
    if (const std::string here = ResolvePath(name); IsExecutableFile(here)) return here.find('/') == std::string::npos ? "./" + here : here;
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty()) {
        const size_t colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        // Empty PATH entries are skipped rather than taken as the current folder.
        if (dir.empty()) continue;
        if (const std::string p = ResolvePath(dir + "/" + name); IsExecutableFile(p)) return p;
    }
    return {};
}

bool SpawnDetached(std::string_view commandLine, std::string* error) {
    std::vector<std::string> args = SplitCommandLine(commandLine);
    if (args.empty()) {
        if (error) *error = "empty command line";
        return false;
    }
    const std::string program = FindProgram(args[0]);
    if (program.empty()) {
        if (error) *error = "program not found: " + args[0];
        return false;
    }
    return Start(args, program, error);
}

bool OpenWithDesktop(const std::string& target, std::string* error) {
    const std::string opener = FindProgram("xdg-open");
    if (opener.empty()) {
        if (error) *error = "xdg-open not found";
        return false;
    }
    return Start({"xdg-open", target}, opener, error);
}

}  // namespace quarn
