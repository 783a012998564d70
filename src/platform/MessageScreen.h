#pragma once
// The messages that wait for the player's own window, as a state of the loop that draws in it.
// While one waits, each turn of the loop hands its events to Take (those it takes are not for
// play) and calls Present, which shows the first message's box over the loop's last picture.
// Nothing here waits: the loop keeps turning, and the box goes when its OK is clicked or Enter or
// Escape is pressed, so a loop driven from outside (a page's animation frames) can show it too.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/MessageBoxPainter.h"
#include "platform/PendingMessages.h"
#include "platform/Window.h"

namespace quarn {

// The loop's last picture, in any pixel format; asked for only when a box is composed.
using PictureSource = std::function<SurfaceView()>;

// How a composed box is shown; by default the window's own Present.
using PictureShow = std::function<void(const SurfaceView&)>;

// How long a turn that shows a box rests for an event: nothing changes on its own meanwhile.
inline constexpr int kMessageTurnMs = 100;

class MessageScreen {
public:
    explicit MessageScreen(PendingMessages& waiting);
    ~MessageScreen();
    MessageScreen(const MessageScreen&) = delete;
    MessageScreen& operator=(const MessageScreen&) = delete;

    const PendingMessages& Waiting() const { return waiting_; }
    bool Showing() const { return !waiting_.Empty(); }
    // One event of a turn. True when the box took it (none is taken while nothing waits): keys,
    // presses, and the release of a press that began on the box. Enter, Escape, a click on OK
    // (press and release on it) and closing the window dismiss the message; Close is not taken,
    // since the window still closes, nor is Exposed, which also has the box presented again.
    bool Take(const Event& event);
    // Presents the first waiting message's box over the picture, when it is new or the window was
    // exposed since. When no font can draw it, every waiting message is dropped (each is on
    // standard error already).
    void Present(Window& window, const PictureSource& picture, const PictureShow& show = nullptr);

private:
    void Compose(const WaitingMessage& message, const SurfaceView& picture, const Window& window);
    // The pointer is on the OK button of the box shown.
    bool OnOk(const MouseState& mouse) const;
    void Dismiss();

    PendingMessages& waiting_;
    std::unique_ptr<MessageBoxPainter> painter_;
    uint64_t composedSerial_ = 0;  // 0: nothing composed
    MessageBoxLayout layout_;
    std::vector<uint8_t> pixels_;
    SurfaceView composed_;
    bool pressTaken_ = false;  // a press went to the box, so its release does too
    bool pressedOk_ = false;   // ... and it was on OK
    bool presented_ = false;   // the window shows the box composed
};

// A loop with nothing else to do, for a window whose play is over: turns until every message the
// screen's queue holds has been dismissed, each box over picture.
void ShowWaitingMessagesIn(Window& window, MessageScreen& screen, const PictureSource& picture,
                           const PictureShow& show = nullptr);

// When no window of the player is open: each waiting message in a small window of its own, the
// size of its box laid out in at most this much room.
inline constexpr int kOwnMessageWindowMaxWidth = 600, kOwnMessageWindowMaxHeight = 440;
void ShowWaitingMessagesInOwnWindow(PendingMessages& waiting);

}  // namespace quarn
