// Buttons: the pixel-exact hit test, the state machine over frames, clicks, alpha and drawing.
#include <gtest/gtest.h>

#include "ddraw/SpriteFixture.h"
#include "ddraw/Button.h"
#include "ddraw/EngineState.h"
#include "platform/GccFalsePositive.h"

namespace quarn::test {
namespace {

// A fill value unlike all three images and unlike the transparent 0, so a pixel that reads
// kBackground means no button image was drawn there.
constexpr uint32_t kBackground = 0x0F0F;
// The values the normal, hover and pressed images are filled with; the pixel Frame returns shows
// which of them was drawn.
enum : uint32_t { kNormal = 1, kHover = 2, kPressed = 3 };

// Three 4 x 4 images of one value each, with a transparent pixel at (1, 1).
class Buttons : public testing::Test {
protected:
    // Each file is named after its fill value, so b1.spr holds the normal image, b2.spr hover and
    // b3.spr pressed; p[5] is row 1, column 1 of the 4-wide image.
    Buttons() : screen(32, 24, 16), list(&screen.Draw) {
        for (uint32_t v : {kNormal, kHover, kPressed}) {
            std::vector<uint32_t> p(16, v);
            p[5] = 0;
            // GCC 12 sees an overlapping copy in the inlined string concatenation where there is none.
            QUARN_GCC_FALSE_POSITIVE_BEGIN("-Wrestrict")
            WriteSpr("b" + std::to_string(v) + ".spr", 4, 4, 2, p);
            QUARN_GCC_FALSE_POSITIVE_END
        }
        // FrameMouse is shared state and is reset here so that no pointer left by an earlier test
        // reaches the first Frame.
        FrameMouse = {};
    }
    TVTButton* Add(int32_t x, int32_t y, TVTButton::ClickHandler onClick = nullptr) {
        // The images go in as pressed, hover, normal; the button is built at the origin and then
        // moved, so tests place it through SetX and SetY.
        TVTButton* b = list.AddButton(0, 0, std::move(onClick), "b3.spr", "b2.spr", "b1.spr");
        b->SetX(x);
        b->SetY(y);
        return b;
    }
    // One frame: the mouse copy, Update with drawing, and the pixel shown at (x, y).
    uint32_t Frame(int32_t mx, int32_t my, bool left, int32_t x = 2, int32_t y = 2) {
        FrameMouse.X = mx;
        FrameMouse.Y = my;
        FrameMouse.Left = left;
        // The screen is refilled every frame, so a pixel not drawn over in this frame reads as
        // kBackground.
        screen.Fill(kBackground);
        // Passing true makes Update both run the state machine and draw.
        list.Update(true);
        return screen.At(x, y);
    }

    TempDir dir;
    Screen screen;
    TVTButtonList list;
};

TEST_F(Buttons, PressDragOffAndReleaseFollowTheStateRules) {
    int clicks = 0;
    TVTButton* b = Add(2, 2, [&](TVTButton*) { return ++clicks, false; });
    struct Step {
        const char* what;
        int32_t x, y;
        bool left;
        uint8_t state;
        uint32_t shown;
        int clicks;
    } steps[] = {
        {"away", 20, 20, false, 0, kNormal, 0},
        {"over", 2, 2, false, 1, kHover, 0},
        {"press", 2, 2, true, 2, kPressed, 0},
        {"dragged off", 20, 20, true, 0, kNormal, 0},
        {"back while held", 5, 5, true, 2, kPressed, 0},
        {"off again", 20, 20, true, 0, kNormal, 0},
        {"released outside", 20, 20, false, 0, kNormal, 0},
        {"over the transparent pixel", 3, 3, false, 0, kNormal, 0},
        {"over", 4, 3, false, 1, kHover, 0},
        {"press", 4, 3, true, 2, kPressed, 0},
        {"release: a click", 4, 3, false, 1, kHover, 1},
        {"pressed elsewhere, moved on", 20, 20, true, 0, kNormal, 1},
        {"arrives held", 2, 2, true, 2, kPressed, 1},
        {"release: a click", 2, 2, false, 1, kHover, 2},
    };
    // Steps run in order and each depends on the state the previous one left: 0 away, 1 over, 2
    // pressed, and a click counts only on release over a pressed button. With the button at (2,
    // 2), the point (3, 3) is its transparent pixel (1, 1), which counts as off the button.
    for (const Step& s : steps) {
        // The pixel at (2, 2) is the button's opaque corner, so it shows which image the current
        // state selects.
        EXPECT_EQ(Frame(s.x, s.y, s.left), s.shown) << s.what;
        EXPECT_EQ(b->State, s.state) << s.what;
        EXPECT_EQ(clicks, s.clicks) << s.what;
    }
}

TEST_F(Buttons, OverlappingButtonsGiveThePressToTheFirst) {
    int firstClicks = 0, secondClicks = 0;
    TVTButton* first = Add(2, 2, [&](TVTButton*) { return ++firstClicks, false; });
    TVTButton* second = Add(2, 2, [&](TVTButton*) { return ++secondClicks, false; });
    // Over three held frames the first button keeps the press and clears FrameMouse.Left, so the
    // second, handled after it, only ever sees a hover.
    for (int frame = 0; frame < 3; ++frame) {
        Frame(3, 2, true);
        EXPECT_EQ(first->State, 2);
        EXPECT_EQ(second->State, 1);
        EXPECT_EQ(FrameMouse.Left, 0);  // taken by the first
    }
    // The release clicks only the button that held the press.
    Frame(3, 2, false);
    EXPECT_EQ(firstClicks, 1);
    EXPECT_EQ(secondClicks, 0);
}

TEST_F(Buttons, AClickThatReplacesTheButtonsEndsTheUpdate) {
    // Whatever the handler answers, a list it freed is not touched again.
    for (const bool answer : {true, false}) {
        // The list is owned here so the first handler can free it in the middle of Update; second
        // gives the freed list more than one button to walk over.
        auto owned = std::make_unique<TVTButtonList>(&screen.Draw);
        TVTButtonList* l = owned.get();
        TVTButton* first =
            l->AddButton(2, 2, [&](TVTButton*) { owned.reset(); return answer; }, "b3.spr", "", "b1.spr");
        TVTButton* second = l->AddButton(2, 2, nullptr, "b3.spr", "", "b1.spr");
        (void)second;
        // FrameMouse is set by hand as X, Y and Left, and Update is called directly, because the
        // Frame helper drives the fixture's list rather than this one.
        FrameMouse = {2, 2, 1};
        l->Update(false);  // pointer arrives held: pressed at once
        ASSERT_EQ(first->State, 2);
        FrameMouse.Left = 0;
        screen.Fill(kBackground);
        l->Update(true);  // the handler frees the list; nothing of it may be touched afterwards
        EXPECT_EQ(owned, nullptr) << answer;
        // Nothing was drawn in the click frame for either answer, so the list stopped at the
        // handler.
        EXPECT_EQ(screen.At(2, 2), kBackground) << answer;
    }
}

TEST_F(Buttons, AHandlerReturningTrueStopsTheListAndDrawsNothing) {
    Add(2, 2, [](TVTButton*) { return true; });
    TVTButton* later = Add(2, 2);
    // The press frame leaves the first button pressed and the later one hovering, as in the
    // overlap test.
    Frame(2, 2, true);
    // On the release a handler answering true ends Update before anything is drawn.
    EXPECT_EQ(Frame(2, 2, false), kBackground);
    EXPECT_EQ(later->State, 1);  // from the frames before; not looked at in the click frame
}

TEST_F(Buttons, LatchedDownRestsPressedAndIgnoresThePointer) {
    int clicks = 0;
    TVTButton* b = Add(2, 2, [&](TVTButton*) { return ++clicks, false; });
    // While Down is set the button stays in state 3 and shows the pressed image wherever the
    // pointer is, and a press and release over it counts no click.
    b->Down = true;
    EXPECT_EQ(Frame(20, 20, false), kPressed);
    EXPECT_EQ(b->State, 3);
    EXPECT_EQ(Frame(2, 2, false), kPressed);
    EXPECT_EQ(Frame(2, 2, true), kPressed);
    EXPECT_EQ(Frame(2, 2, false), kPressed);
    EXPECT_EQ(b->State, 3);
    EXPECT_EQ(clicks, 0);
    b->Down = false;
    // Once Down is cleared, a single frame with the pointer away puts the state back to 0.
    Frame(20, 20, false);
    EXPECT_EQ(b->State, 0);
}

TEST_F(Buttons, DisabledAndHiddenButtons) {
    TVTButton* disabled = Add(2, 2);
    // A disabled button is still drawn with its normal image but never leaves state 0; a hidden
    // one is neither drawn nor hit.
    disabled->Enabled = false;
    TVTButton* hidden = Add(10, 2);
    hidden->Visible = false;
    // The pointer goes up, down and up over each button, the sequence that would click an active
    // one.
    for (bool left : {false, true, false}) {
        EXPECT_EQ(Frame(2, 2, left), kNormal);
        EXPECT_EQ(disabled->State, 0);
        EXPECT_EQ(Frame(10, 2, left, 10, 2), kBackground);
        EXPECT_EQ(hidden->State, 0);
    }
}

TEST_F(Buttons, SetAlphaLimitsAndHides) {
    struct Case {
        int32_t alpha, stored;
        bool drawn;
    } cases[] = {{0, 0, false}, {300, 255, true}, {-5, 0, false}, {128, 128, true}, {255, 255, true}};
    TVTButton* b = Add(2, 2);
    for (const Case& c : cases) {
        b->SetAlpha(c.alpha);
        EXPECT_EQ(b->Alpha, c.stored) << c.alpha;
        // The alpha is pushed down to the images as well, not only kept on the button.
        EXPECT_EQ(b->Normal->Alpha, c.stored) << c.alpha;
        EXPECT_EQ(b->Pressed->Alpha, c.stored) << c.alpha;
        EXPECT_EQ(Frame(20, 20, false) != kBackground, c.drawn) << c.alpha;
    }
}

TEST_F(Buttons, PositionsAndMissingImages) {
    TVTButton* b = Add(7, 9);
    EXPECT_EQ(b->GetX(), 7);
    EXPECT_EQ(b->GetY(), 9);
    EXPECT_EQ(b->Hover->X, 7);
    testing::internal::CaptureStderr();
    // The empty names leave Hover and Pressed null, and gone.spr fails with its error written to
    // stderr.
    TVTButton* broken = list.AddButton(2, 2, nullptr, "", "", "gone.spr");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[VT Sprite] Load error! File: gone.spr"), std::string::npos);
    EXPECT_EQ(broken->Hover, nullptr);
    EXPECT_EQ(broken->Pressed, nullptr);
    // With no image to draw or test against, the held pointer at (2, 2) neither shows anything nor
    // presses the button.
    EXPECT_EQ(Frame(2, 2, true), kBackground);  // neither drawn nor hit
    EXPECT_EQ(broken->State, 0);
}

TEST_F(Buttons, PackageImagesAndFrameSheets) {
    // normal: a sheet of two 4 x 4 frames (values 1 and 2); pressed: one picture of value 3
    std::vector<uint32_t> sheet(8 * 4);
    // Columns 0 to 3 hold 1 and columns 4 to 7 hold 2, so the pixel value tells which frame of the
    // sheet is shown.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x) sheet[size_t(y * 8 + x)] = x < 4 ? 1 : 2;
    WritePackage("b.vtr", {{"n", 3, 8, 4, RawBytes16(sheet), 4, 4}, {"p", 3, 4, 4, RawBytes16(std::vector<uint32_t>(16, 3))}});
    TVTButton* b = list.AddPackageButton(2, 2, nullptr, "p", "", "n", "b.vtr");
    ASSERT_GT(b->Normal->FrameRows, 0);
    // FrameClock is set by hand, which picks the sheet frame without running any clock.
    screen.Draw.FrameClock = 0;
    EXPECT_EQ(Frame(20, 20, false), 1u);  // drawn as frame 0 (not yet due)
    screen.Draw.FrameClock = 40;
    EXPECT_EQ(Frame(20, 20, false), 2u);  // the next frame 40 ms on
    // Pressing shows the pressed picture, a single image of value 3 rather than a sheet.
    EXPECT_EQ(Frame(2, 2, true), kPressed);
}

}  // namespace
}  // namespace quarn::test
