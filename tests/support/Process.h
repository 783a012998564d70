#pragma once
// Programs that tests run: started with posix_spawn from an argument list, never through a shell,
// with standard input from /dev/null and standard output and error kept in memory. Each child
// leads a process group of its own, so that one that hangs is ended together with whatever it
// started.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace quarn::test {

// NAME=VALUE entries that replace or add to the variables the test itself runs with. Everything
// else, the sanitizer options that CTest sets among it, is inherited.
using Environment = std::vector<std::string>;

// Long enough for the slowest run under the sanitizers, short enough to end well before CTest's
// own limit for the whole test program.
inline constexpr std::chrono::milliseconds kRunTimeout = std::chrono::seconds(60);

// Every field has an initializer, so that a caller names only what it changes: {.WorkDir = dir}.
struct RunOptions {
    std::filesystem::path WorkDir{};  // empty: the test's current folder
    std::chrono::milliseconds Timeout = kRunTimeout;
    Environment Env{};
};

struct RunResult {
    int ExitCode = -1;       // the code the program exited with; -1 when it did not exit by itself
    int Signal = 0;          // the signal that ended it; 0 when it exited
    bool TimedOut = false;   // still running at the time limit, so its process group was killed
    std::string StartError;  // why it could not be started; empty when it ran
    std::string Out;         // standard output
    std::string Err;         // standard error

    // How the run ended, for failure messages: "exit code 2", "signal 11", "timed out", ...
    std::string Ending() const;
};

// A child program running alongside the test.
class ChildProcess {
public:
    // argv[0] is looked up in PATH when it holds no '/'; a relative path is taken from workDir.
    explicit ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& workDir = {},
                          const Environment& env = {});
    // A child still running is stopped, as by Stop().
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return startError_.empty(); }
    const std::string& StartError() const { return startError_; }
    // True until the child has ended (it is collected then).
    bool Running();
    // Waits for the end; at the time limit the child's process group is killed (SIGKILL).
    RunResult Wait(std::chrono::milliseconds timeout = kRunTimeout);
    // Asks the process group to end (SIGTERM) and kills it when it has not after grace.
    void Stop(std::chrono::milliseconds grace = std::chrono::seconds(2));
    // Sends sig to the child alone, as a terminal's Ctrl-C (SIGINT) would.
    void Signal(int sig);

    // What the child has written so far.
    std::string Out() const;
    std::string Err() const;

private:
    bool Collect(bool block);

    pid_t pid_ = -1;
    bool ended_ = false;
    bool timedOut_ = false;
    bool statusKnown_ = false;
    int status_ = 0;
    std::string startError_;
    int out_ = -1;  // memory files that stand for the child's standard output and error
    int err_ = -1;
};

// Runs a program to its end (or to the time limit).
RunResult RunProcess(const std::vector<std::string>& argv, const RunOptions& options = {});

}  // namespace quarn::test
