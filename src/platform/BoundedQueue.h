#pragma once
// A queue of at most a fixed number of items between one thread that makes them and one that uses
// them: the maker waits while it is full, so that it never runs more than that far ahead, and the
// user waits while it is empty. Closing it ends both waits.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

namespace quarn {

template <class T>
class BoundedQueue {
public:
    explicit BoundedQueue(size_t capacity) : capacity_(capacity > 0 ? capacity : 1) {}

    // Appends item, waiting while the queue is full. False, with item dropped, once it is closed.
    bool Push(T item) {
        std::unique_lock lock(mutex_);
        notFull_.wait(lock, [&] { return closed_ || items_.size() < capacity_; });
        if (closed_) return false;
        items_.push_back(std::move(item));
        notEmpty_.notify_one();
        return true;
    }

    // Moves the oldest item into item, waiting while the queue is empty and open. False once it is
    // closed and empty.
    bool Pop(T& item) {
        std::unique_lock lock(mutex_);
        notEmpty_.wait(lock, [&] { return closed_ || !items_.empty(); });
        return Take(item);
    }

    // The same without waiting: false while the queue is empty.
    bool TryPop(T& item) {
        std::lock_guard lock(mutex_);
        return Take(item);
    }

    // No more items are taken; those already in it are still given out.
    void Close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        notFull_.notify_all();
        notEmpty_.notify_all();
    }

private:
    bool Take(T& item) {
        if (items_.empty()) return false;
        item = std::move(items_.front());
        items_.pop_front();
        notFull_.notify_one();
        return true;
    }

    const size_t capacity_;
    std::mutex mutex_;
    std::condition_variable notFull_, notEmpty_;
    std::deque<T> items_;
    bool closed_ = false;
};

}  // namespace quarn
