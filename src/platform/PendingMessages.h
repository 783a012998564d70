#pragma once
// The messages that wait to be shown in the player's own window, first come first shown.
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/Dialogs.h"

namespace quarn {

struct WaitingMessage {
    uint64_t Serial = 0;  // tells one waiting message from the next, whatever their texts
    Message Content;
};

// Any thread may add (a player's decoder reports from its own); the main thread shows and dismisses.
class PendingMessages {
public:
    void Add(Message message);
    bool Empty() const;
    std::optional<WaitingMessage> First() const;
    // Removes the first message when it is still the one with this serial (a box dismisses only what it showed).
    void Dismiss(uint64_t serial);
    // Drops every waiting message (when none can be shown: they went to standard error).
    void Clear();

private:
    mutable std::mutex mutex_;
    std::deque<WaitingMessage> queue_;
    uint64_t nextSerial_ = 1;
};

}  // namespace quarn
