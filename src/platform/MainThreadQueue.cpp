/*
 * Holds work that other threads hand to the main thread, guarded by one mutex. Post appends work
 * and wakes a waiter, and Drain and DrainWait run the queue. Synchronize posts a closure and
 * blocks on its own flag until the main thread has run it. The main thread is the one that first
 * calls Instance, until SetMainThread names another.
 */
#include "platform/MainThreadQueue.h"

#include <chrono>

namespace quarn {

MainThreadQueue::MainThreadQueue() : mainThread_(std::this_thread::get_id()) {}

MainThreadQueue& MainThreadQueue::Instance() {
    static MainThreadQueue queue;
    return queue;
}

void MainThreadQueue::SetMainThread() {
    std::lock_guard lock(mutex_);
    mainThread_ = std::this_thread::get_id();
}

bool MainThreadQueue::OnMainThread() const { return std::this_thread::get_id() == mainThread_; }

void MainThreadQueue::Post(std::function<void()> fn) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(fn));
    }
    cv_.notify_all();
}

void MainThreadQueue::Synchronize(std::function<void()> fn) {
    if (OnMainThread()) {
        fn();
        return;
    }
    // These locals can be captured by reference because this call waits until the closure has
    // finished with them.
    std::mutex doneMutex;
    std::condition_variable doneCv;
    bool done = false;
    Post([&] {
        fn();
        std::lock_guard lock(doneMutex);
        done = true;
        doneCv.notify_all();
    });
    std::unique_lock lock(doneMutex);
    doneCv.wait(lock, [&] { return done; });
}

int MainThreadQueue::Drain() {
    std::deque<std::function<void()>> work;
    {
        std::lock_guard lock(mutex_);
        // Swapping the queue out lets a running fn post more work without deadlock; that work
        // waits for the next Drain.
        work.swap(queue_);
    }
    for (auto& fn : work) fn();
    return static_cast<int>(work.size());
}

int MainThreadQueue::DrainWait(int timeoutMs) {
    {
        std::unique_lock lock(mutex_);
        cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !queue_.empty(); });
    }
    return Drain();
}

}  // namespace quarn
