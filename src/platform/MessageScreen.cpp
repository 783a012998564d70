/*
 * Shows waiting messages as modal boxes in the player's window. Present copies the loop's picture
 * and paints the first message's box over it, once per serial, and then shows that image. Take
 * routes the events and dismisses through the queue by serial. composedSerial_ stops a box from
 * being composed again each turn, and presented_ stops it from being shown again; Exposed clears
 * presented_. The free loops turn until the queue's first message changes, and the own-window loop
 * gives each box a window of its size over black.
 */
#include "platform/MessageScreen.h"

#include <cstring>

namespace quarn {
namespace {

// Half-open: a box with Left 0 and Right 10 covers x from 0 to 9.
bool Inside(const TRect& r, const MouseState& m) { return m.X >= r.Left && m.X < r.Right && m.Y >= r.Top && m.Y < r.Bottom; }

// Turns of a loop with nothing to play while the message with this serial is the one shown.
void TurnWhileShown(Window& window, MessageScreen& screen, const PictureSource& picture, const PictureShow& show,
                    uint64_t serial) {
    // Ends once the first serial differs: the message was dismissed or the queue was cleared.
    // Messages added behind it do not end the loop.
    for (auto first = screen.Waiting().First(); first && first->Serial == serial; first = screen.Waiting().First()) {
        screen.Present(window, picture, show);
        Event event;
        // The timeout keeps the turns going; Take gets an event only when WaitEvent reports one.
        if (window.WaitEvent(event, kMessageTurnMs)) screen.Take(event);
    }
}

// The painter; null when no font can be opened, and then every waiting message is dropped, since
// none can be drawn (each is on standard error already).
std::unique_ptr<MessageBoxPainter> OpenPainter(PendingMessages& waiting) {
    std::string error;
    auto painter = MessageBoxPainter::Open(error);
    if (!painter) {
        DebugOutput("[Messages] No font to draw message boxes with: " + error);
        waiting.Clear();
    }
    return painter;
}

}  // namespace

MessageScreen::MessageScreen(PendingMessages& waiting) : waiting_(waiting) {}

MessageScreen::~MessageScreen() = default;

bool MessageScreen::Take(const Event& event) {
    if (!Showing()) return false;
    switch (event.Type) {
        case EventType::Exposed:
            // Not taken; the next Present shows the composed image again.
            presented_ = false;
            return false;
        case EventType::KeyEnter:
        case EventType::KeyEscape:
            Dismiss();
            return true;
        case EventType::Close:
            Dismiss();
            // Dismissed but not taken, so the caller still closes the window.
            return false;
        case EventType::MouseDown:
            // The box is modal: no press reaches play while it is shown.
            pressTaken_ = true;
            // Any press is taken, which keeps the box modal; only a left press on OK arms the
            // dismissal.
            pressedOk_ = event.Button == MouseButton::Left && OnOk(event.Mouse);
            return true;
        case EventType::MouseUp: {
            // The release of a press that play saw is play's.
            if (!pressTaken_) return false;
            if (pressedOk_ && event.Button == MouseButton::Left && OnOk(event.Mouse)) Dismiss();
            pressTaken_ = pressedOk_ = false;
            return true;
        }
        default:
            return false;
    }
}

bool MessageScreen::OnOk(const MouseState& mouse) const {
    const auto first = waiting_.First();
    // The serial check makes sure layout_ belongs to the box on screen; after the first message
    // changes, its OK rectangle is stale.
    return first && first->Serial == composedSerial_ && Inside(layout_.Ok, mouse);
}

void MessageScreen::Dismiss() {
    pressTaken_ = pressedOk_ = false;
    if (const auto first = waiting_.First()) waiting_.Dismiss(first->Serial);
}

void MessageScreen::Present(Window& window, const PictureSource& picture, const PictureShow& show) {
    const auto first = waiting_.First();
    if (!first) return;
    // The painter is opened on the first Present that has something to show.
    if (!painter_) painter_ = OpenPainter(waiting_);
    if (!painter_) return;
    // picture() is called only here, when a different message comes first.
    if (first->Serial != composedSerial_) Compose(*first, picture(), window);
    if (presented_) return;
    if (show)
        show(composed_);
    else
        window.Present(composed_);
    presented_ = true;
}

void MessageScreen::Compose(const WaitingMessage& message, const SurfaceView& picture, const Window& window) {
    if (picture.Pixels && picture.Width > 0 && picture.Height > 0) {
        composed_ = picture;
        // A tight pitch: 800 pixels at 4 bytes each gives 3200. Rows are copied one by one because
        // the source's pitch may be wider.
        composed_.Pitch = picture.Width * picture.Format.BytesPerPixel;
        pixels_.resize(size_t(composed_.Pitch) * picture.Height);
        composed_.Pixels = pixels_.data();
        for (int y = 0; y < picture.Height; ++y) std::memcpy(composed_.Row(y), picture.Row(y), size_t(composed_.Pitch));
    } else {
        // No picture yet: black, the window's size.
        composed_ = {window.Width(), window.Height(), window.Width() * 4, nullptr, PixelFormat::Xrgb8888()};
        pixels_.assign(size_t(composed_.Pitch) * composed_.Height, 0);
        composed_.Pixels = pixels_.data();
    }
    layout_ = painter_->Layout(message.Content, composed_.Width, composed_.Height);
    painter_->Paint(composed_, message.Content, layout_);
    composedSerial_ = message.Serial;
    // Cleared so that the new box is shown on the next Present.
    presented_ = false;
}

void ShowWaitingMessagesIn(Window& window, MessageScreen& screen, const PictureSource& picture, const PictureShow& show) {
    while (const auto first = screen.Waiting().First()) TurnWhileShown(window, screen, picture, show, first->Serial);
}

void ShowWaitingMessagesInOwnWindow(PendingMessages& waiting) {
    // An empty queue returns before any font is opened.
    if (waiting.Empty()) return;
    const auto painter = OpenPainter(waiting);
    if (!painter) return;
    MessageScreen screen(waiting);
    // One window per message, each the size of its box.
    while (const auto first = waiting.First()) {
        // Laid out in at most 600 by 440; the window is the size of the box alone.
        const TRect box = painter->Layout(first->Content, kOwnMessageWindowMaxWidth, kOwnMessageWindowMaxHeight).Box;
        WindowSpec spec;
        spec.Width = box.Width();
        spec.Height = box.Height();
        spec.Caption = first->Content.Caption.empty() ? "Quarn" : first->Content.Caption;
        std::string error;
        auto window = OpenSdlWindow(spec, error);
        if (!window) {
            DebugOutput("[Messages] No window for the message box: " + error);
            // Without a window, every remaining message is dropped.
            return waiting.Clear();
        }
        // The empty picture makes Compose paint on black at the window's size; each window closes
        // when its unique_ptr goes out of scope at the end of the turn.
        TurnWhileShown(*window, screen, [] { return SurfaceView{}; }, nullptr, first->Serial);
    }
}

}  // namespace quarn
