/*
 * Starts child programs with posix_spawnp, keeps their standard output and error in anonymous
 * memory files, and reports how they ended. ChildProcess spawns in its constructor, with the child
 * leading its own process group. Running, Wait and Stop poll it through Collect, which reaps it
 * with waitpid once and keeps its status. Wait and Stop move on to killing the whole group. Out
 * and Err read the memory files from their start, during the run or after it.
 */
#include "support/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace quarn::test {
namespace {

using Clock = std::chrono::steady_clock;

// The test's own environment with the entries of env put over it.
std::vector<std::string> MergedEnvironment(const Environment& env) {
    std::vector<std::string> merged;
    for (char** e = environ; *e; ++e) merged.emplace_back(*e);
    for (const std::string& entry : env) {
        // The name keeps its '=', so QUARN_X=1 replaces QUARN_X=old but not QUARN_XY=2; rfind with
        // position 0 is a prefix test.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        const auto same = std::find_if(merged.begin(), merged.end(), [&](const std::string& e) { return e.rfind(name, 0) == 0; });
        if (same != merged.end())
            *same = entry;
        else
            merged.push_back(entry);
    }
    return merged;
}

// The pointers point into strings, which must outlive the result and must not change size. The
// trailing null ends the list, as exec requires.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// pread from offset 0 leaves alone the file offset that the child shares through dup2, so each
// call returns everything written so far.
std::string ReadAll(int fd) {
    std::string text;
    if (fd < 0) return text;
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, size_t(n));
        at += n;
    }
    return text;
}

// Sleeps in growing steps: quick children are noticed at once, slow ones cost little.
class Backoff {
public:
    void Pause() {
        std::this_thread::sleep_for(step_);
        // Steps run 1, 2, 4, 8, 16 ms, then stay at 20.
        step_ = std::min(step_ * 2, std::chrono::milliseconds(20));
    }

private:
    std::chrono::milliseconds step_{1};
};

}  // namespace

// A start error comes before everything else, and a timeout is named even though its kill also set
// Signal to SIGKILL.
std::string RunResult::Ending() const {
    if (!StartError.empty()) return "not started: " + StartError;
    if (TimedOut) return "timed out";
    if (Signal) return "signal " + std::to_string(Signal) + " (" + ::strsignal(Signal) + ")";
    return "exit code " + std::to_string(ExitCode);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& workDir,
                           const Environment& env) {
    if (argv.empty()) {
        startError_ = "no program given";
        return;
    }
    // MFD_CLOEXEC keeps these out of other children. The dup2 copies on 1 and 2 do not carry the
    // flag, so the child keeps them.
    out_ = ::memfd_create("child-stdout", MFD_CLOEXEC);
    err_ = ::memfd_create("child-stderr", MFD_CLOEXEC);
    if (out_ < 0 || err_ < 0) {
        startError_ = std::string("memfd_create: ") + std::strerror(errno);
        return;
    }
    std::vector<std::string> args = argv;
    std::vector<std::string> environment = MergedEnvironment(env);
    const std::vector<char*> argp = Pointers(args), envp = Pointers(environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    posix_spawn_file_actions_adddup2(&actions, out_, 1);
    posix_spawn_file_actions_adddup2(&actions, err_, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 makes the child's pid its group id, which is what lets kill(-pid_) reach it and
    // everything it starts.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    const int rc = ::posix_spawnp(&pid_, argp[0], &actions, &attributes, argp.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number rather than setting errno.
    if (rc != 0) {
        pid_ = -1;
        startError_ = argv[0] + ": " + std::strerror(rc);
    }
}

ChildProcess::~ChildProcess() {
    Stop();
    if (out_ >= 0) ::close(out_);
    if (err_ >= 0) ::close(err_);
}

bool ChildProcess::Collect(bool block) {
    // Once ended_ is set, waitpid is not called again, so a reaped pid that the system hands out
    // anew is never waited on. Without a child it returns false.
    if (pid_ <= 0 || ended_) return ended_;
    int status = 0;
    pid_t done;
    do done = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
    while (done < 0 && errno == EINTR);
    if (done == pid_) {
        ended_ = statusKnown_ = true;
        status_ = status;
    } else if (done < 0) {
        ended_ = true;  // collected by someone else: gone, with its ending unknown
    }
    return ended_;
}

bool ChildProcess::Running() { return Started() && !Collect(false); }

RunResult ChildProcess::Wait(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    // Polling instead of a blocking wait keeps the deadline. A zero timeout kills at once a child
    // still running.
    for (Backoff backoff; Running() && Clock::now() < deadline;) backoff.Pause();
    if (Running()) {
        // The group is still there while its leader is not collected, so the id cannot be reused.
        ::kill(-pid_, SIGKILL);
        Collect(true);
        timedOut_ = true;
    }
    RunResult result;
    result.StartError = startError_;
    result.TimedOut = timedOut_;
    // statusKnown_ stays false for a child that never started or was reaped elsewhere, leaving
    // ExitCode -1 and Signal 0.
    if (statusKnown_) {
        if (WIFEXITED(status_)) result.ExitCode = WEXITSTATUS(status_);
        if (WIFSIGNALED(status_)) result.Signal = WTERMSIG(status_);
    }
    result.Out = Out();
    result.Err = Err();
    return result;
}

void ChildProcess::Signal(int sig) {
    // Only the child itself gets sig, not its group, so a child that handles it decides what its
    // own children get.
    if (Running()) ::kill(pid_, sig);
}

// Nothing happens once the child has ended. Otherwise SIGTERM goes to the whole group and, after
// grace, SIGKILL. The destructor relies on this.
void ChildProcess::Stop(std::chrono::milliseconds grace) {
    if (!Running()) return;
    ::kill(-pid_, SIGTERM);
    const auto deadline = Clock::now() + grace;
    for (Backoff backoff; Running() && Clock::now() < deadline;) backoff.Pause();
    if (Running()) {
        ::kill(-pid_, SIGKILL);
        Collect(true);
    }
}

std::string ChildProcess::Out() const { return ReadAll(out_); }
std::string ChildProcess::Err() const { return ReadAll(err_); }

RunResult RunProcess(const std::vector<std::string>& argv, const RunOptions& options) {
    ChildProcess child(argv, options.WorkDir, options.Env);
    return child.Wait(options.Timeout);
}

}  // namespace quarn::test
