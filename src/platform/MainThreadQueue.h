#pragma once
// Work that other threads hand to the main thread (the old Synchronize and posted messages).
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace quarn {

class MainThreadQueue {
public:
    // The program's one queue, drained by the engine loop once per pass.
    static MainThreadQueue& Instance();

    // Queues fn for the main thread and returns at once.
    void Post(std::function<void()> fn);
    // Queues fn and waits until the main thread has run it (from the main thread, runs it at once).
    void Synchronize(std::function<void()> fn);
    // Runs everything queued so far; main thread only. Returns the number run.
    int Drain();
    // Main thread: waits up to timeoutMs for work, running what arrives. Returns the number run.
    int DrainWait(int timeoutMs);

    void SetMainThread();
    bool OnMainThread() const;

private:
    MainThreadQueue();
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> queue_;
    std::thread::id mainThread_;
};

}  // namespace quarn
