// The in-window message box as a state of a loop, on the headless window: what each event does
// to it, and the picture it presents.
#include "platform/MessageScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/HeadlessWindow.h"

namespace quarn {
namespace {

const Message kFatal{"Üzenet", "Nem létező szekció: B", "", MessageKind::Fatal};

Event Key(EventType type) {
    Event e;
    e.Type = type;
    return e;
}

Event Mouse(EventType type, int x, int y, MouseButton button = MouseButton::Left) {
    Event e;
    e.Type = type;
    e.Mouse.X = x;
    e.Mouse.Y = y;
    e.Button = button;
    return e;
}

WindowSpec Sized(int width, int height) {
    WindowSpec spec;
    spec.Width = width;
    spec.Height = height;
    return spec;
}

MessageBoxLayout LayoutOf(const Message& message, int width, int height) {
    std::string error;
    auto painter = MessageBoxPainter::Open(error);
    EXPECT_TRUE(painter) << error;
    return painter ? painter->Layout(message, width, height) : MessageBoxLayout{};
}

// A blue picture of the window's size.
struct BluePicture {
    BluePicture(int width, int height) : Pixels(size_t(width) * height, 0x0000FF) {}
    SurfaceView View(int width, int height) {
        return {width, height, width * 4, reinterpret_cast<uint8_t*>(Pixels.data()), PixelFormat::Xrgb8888()};
    }
    std::vector<uint32_t> Pixels;
};

// Enter, Escape and a click on OK dismiss the box, and play sees none of them; closing the window
// dismisses it too but still reaches play. Presses elsewhere are the box's and dismiss nothing;
// a release whose press play saw, pointer moves and focus changes are play's.
TEST(MessageScreen, EachEventDismissesTheBoxOrNot) {
    const MessageBoxLayout layout = LayoutOf(kFatal, 320, 240);
    const int okX = layout.Ok.Left + 3, okY = layout.Ok.Top + 3;
    const int offX = layout.Box.Left + 2, offY = layout.Box.Bottom - 2;
    const struct {
        const char* Name;
        std::vector<Event> Events;
        std::vector<bool> Taken;
        bool Dismissed;
    } cases[] = {
        {"Enter", {Key(EventType::KeyEnter)}, {true}, true},
        {"Escape", {Key(EventType::KeyEscape)}, {true}, true},
        {"Close", {Key(EventType::Close)}, {false}, true},
        {"click on OK", {Mouse(EventType::MouseDown, okX, okY), Mouse(EventType::MouseUp, okX, okY)}, {true, true}, true},
        {"pressed on OK, released off it",
         {Mouse(EventType::MouseDown, okX, okY), Mouse(EventType::MouseUp, offX, offY)}, {true, true}, false},
        {"click off OK", {Mouse(EventType::MouseDown, offX, offY), Mouse(EventType::MouseUp, okX, okY)}, {true, true}, false},
        {"right click on OK",
         {Mouse(EventType::MouseDown, okX, okY, MouseButton::Right), Mouse(EventType::MouseUp, okX, okY, MouseButton::Right)},
         {true, true}, false},
        {"release of play's press", {Mouse(EventType::MouseUp, okX, okY)}, {false}, false},
        {"pointer move", {Mouse(EventType::MouseMove, okX, okY, MouseButton::None)}, {false}, false},
        {"focus lost", {Key(EventType::FocusLost)}, {false}, false},
    };
    for (const auto& c : cases) {
        PendingMessages waiting;
        waiting.Add(kFatal);
        HeadlessWindow window(Sized(320, 240));
        BluePicture picture(320, 240);
        MessageScreen screen(waiting);
        ASSERT_TRUE(screen.Showing());
        screen.Present(window, [&] { return picture.View(320, 240); });
        std::vector<bool> taken;
        for (const Event& e : c.Events) taken.push_back(screen.Take(e));
        EXPECT_EQ(taken, c.Taken) << c.Name;
        EXPECT_EQ(!screen.Showing(), c.Dismissed) << c.Name;
    }
}

// The box is presented over the loop's last picture, which shows around it unchanged; the next
// message gets a box of its own once the first is dismissed, and then nothing is shown.
TEST(MessageScreen, PresentsTheBoxOverTheLastPicture) {
    PendingMessages waiting;
    waiting.Add(kFatal);
    waiting.Add({"", "[VT Sprite] Load error! File: A.BMP", "", MessageKind::Notice});
    HeadlessWindow window(Sized(320, 240));
    BluePicture picture(320, 240);
    int asked = 0;
    const PictureSource source = [&] {
        ++asked;
        return picture.View(320, 240);
    };
    MessageScreen screen(waiting);
    screen.Present(window, source);
    screen.Present(window, source);
    EXPECT_EQ(window.PresentCount(), 1);  // shown once, until the window asks for its picture again
    screen.Take(Key(EventType::Exposed));
    screen.Present(window, source);
    EXPECT_EQ(window.PresentCount(), 2);
    EXPECT_EQ(asked, 1);  // composed once per message

    const MessageBoxLayout layout = LayoutOf(kFatal, 320, 240);
    const std::vector<uint8_t> first = window.LastFrameBgr();
    auto pixel = [](const std::vector<uint8_t>& bgr, int x, int y) {
        const uint8_t* p = &bgr[(size_t(y) * 320 + x) * 3];
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    };
    EXPECT_EQ(pixel(first, 0, 0), 0x0000FFu);
    EXPECT_EQ(pixel(first, layout.Box.Left - 1, layout.Box.Top), 0x0000FFu);
    EXPECT_NE(pixel(first, layout.Ok.Left + 2, layout.Ok.Top + 2), 0x0000FFu);

    screen.Take(Key(EventType::KeyEnter));
    ASSERT_TRUE(screen.Showing());
    screen.Present(window, source);
    EXPECT_EQ(asked, 2);
    EXPECT_NE(window.LastFrameBgr(), first);

    screen.Take(Key(EventType::KeyEscape));
    EXPECT_FALSE(screen.Showing());
    screen.Present(window, source);
    EXPECT_EQ(window.PresentCount(), 3);
    // With nothing waiting, events are play's.
    EXPECT_FALSE(screen.Take(Key(EventType::KeyEnter)));
    EXPECT_FALSE(screen.Take(Mouse(EventType::MouseDown, 5, 5)));
}

// Before any picture exists the box stands on black, in the window's size.
TEST(MessageScreen, WithoutAPictureTheBoxStandsOnBlack) {
    PendingMessages waiting;
    waiting.Add(kFatal);
    HeadlessWindow window(Sized(200, 150));
    MessageScreen screen(waiting);
    screen.Present(window, [] { return SurfaceView{}; });
    const std::vector<uint8_t> bgr = window.LastFrameBgr();
    ASSERT_EQ(bgr.size(), 200u * 150 * 3);
    EXPECT_EQ(bgr[0] | bgr[1] | bgr[2], 0);
}

// The loop of a window whose play is over turns until every waiting message is dismissed.
TEST(MessageScreen, TheLoopAfterPlayEndsWhenEveryMessageIsDismissed) {
    PendingMessages waiting;
    waiting.Add(kFatal);
    waiting.Add({"Quarn", "Resource open error.", "", MessageKind::Fatal});
    HeadlessWindow window(Sized(320, 240));
    BluePicture picture(320, 240);
    window.PushEvent(Mouse(EventType::MouseMove, 5, 5, MouseButton::None));
    window.PushEvent(Key(EventType::KeyEnter));
    window.PushEvent(Key(EventType::KeyEscape));
    MessageScreen screen(waiting);
    ShowWaitingMessagesIn(window, screen, [&] { return picture.View(320, 240); });
    EXPECT_TRUE(waiting.Empty());
    EXPECT_EQ(window.PresentCount(), 2);
}

}  // namespace
}  // namespace quarn
