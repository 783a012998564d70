/*
 * A mutex-guarded first-in first-out queue whose serials start at 1, so 0 never names a message.
 * First returns a copy, so no reference into the deque outlives the lock.
 */
#include "platform/PendingMessages.h"

namespace quarn {

void PendingMessages::Add(Message message) {
    std::lock_guard lock(mutex_);
    queue_.push_back({nextSerial_++, std::move(message)});
}

bool PendingMessages::Empty() const {
    std::lock_guard lock(mutex_);
    return queue_.empty();
}

std::optional<WaitingMessage> PendingMessages::First() const {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return std::nullopt;
    return queue_.front();
}

void PendingMessages::Dismiss(uint64_t serial) {
    std::lock_guard lock(mutex_);
    // A stale serial leaves the queue as it was.
    if (!queue_.empty() && queue_.front().Serial == serial) queue_.pop_front();
}

void PendingMessages::Clear() {
    std::lock_guard lock(mutex_);
    queue_.clear();
}

}  // namespace quarn
