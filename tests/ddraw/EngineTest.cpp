// The 2D engine's loop on the headless display: the clock in recording mode, recorded frames,
// the mouse copy per frame, the ways play ends, the Active rules and the start-up text.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "ddraw/Engine.h"
#include "ddraw/Font.h"
#include "ddraw/Map.h"
#include "ddraw/SpriteFixture.h"
#include "media/picture/Picture.h"
#include "support/ShownFatal.h"
#include "platform/Dialogs.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/SystemFont.h"
#include "support/Pictures.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

// The display size every engine here is built with; the start-up text and fps tests scan all kW x
// kH pixels.
constexpr int kW = 64, kH = 48;

// Parses the text as a script named input.txt; on a parse error the test is failed and an empty
// script comes back so the caller can carry on.
InputScript Script(const std::string& text) {
    std::istringstream in(text);
    std::string error;
    auto script = InputScript::Parse(in, "input.txt", error);
    EXPECT_TRUE(script) << error;
    return script ? *script : InputScript{};
}

struct EngineFixture : ::testing::Test {
    // Headless mode and the globals Mouse, FrameMouse and StatusText outlive each engine, so every
    // test starts with them reset.
    void SetUp() override {
        SetHeadlessMode(true);
        Mouse = {};
        FrameMouse = {};
        StatusText.clear();
    }
    std::unique_ptr<TVTEngine> Make(TVTEngine::FrameHandler onScript, EngineRunOptions options = {}, int bits = 16,
                                    bool fullscreen = false, bool pageFlip = false) {
        // Each engine gets the kW x kH size and the caption Quarn, which also names the recorded
        // frames; onScript runs once per frame and receives the step.
        auto engine = std::make_unique<TVTEngine>(nullptr, kW, kH, bits, "Quarn", [](int32_t) {}, std::move(onScript),
                                                  fullscreen, pageFlip, "", std::move(options));
        // A failed construction is reported, but the engine is still returned so the caller can
        // look at ErrorText.
        EXPECT_TRUE(engine->Ok) << engine->ErrorText;
        return engine;
    }
    // Valid only in headless mode, which SetUp turns on; the cast gives the window a test can
    // inspect.
    static HeadlessWindow& Headless(TVTEngine& engine) { return *dynamic_cast<HeadlessWindow*>(engine.Wnd()); }
};

// The colour a frame paints itself with, as 8-bit red, green, blue, exact in every format.
void FrameColour(int frame, uint8_t& r, uint8_t& g, uint8_t& b) {
    // Frame 2, for example, gives (80, 191, 32); for frames 1 to 5 all three stay inside a byte
    // without wrapping.
    r = uint8_t(frame * 40), g = uint8_t(255 - frame * 32), b = uint8_t(frame * 8 + 16);
}

struct RecordCase {
    int bits;
    bool scriptRecording;
    bool forced;
};

void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << c.bits << " bits, script recording " << c.scriptRecording << ", forced " << c.forced;
}

class Recording : public EngineFixture, public ::testing::WithParamInterface<RecordCase> {};
// The 15-bit case asks for 16 bits plus Force555, and the 24- and 32-bit and forced cases cover
// the other buffer formats and the other way into recording.
INSTANTIATE_TEST_SUITE_P(Modes, Recording,
                         ::testing::Values(RecordCase{16, true, false}, RecordCase{16, false, true},
                                           RecordCase{15, true, false}, RecordCase{24, true, false},
                                           RecordCase{32, false, true}),
                         [](const auto& info) {
                             // The name joins bits and mode, e.g. 16bitScript and 16bitForced,
                             // which keeps the two 16-bit cases apart.
                             return std::to_string(info.param.bits) + (info.param.forced ? "bitForced" : "bitScript");
                         });

TEST_P(Recording, FixedStepClockAndNumberedFramesInTheBuffersFormat) {
    const RecordCase c = GetParam();
    test::TempDir dir;
    std::vector<int32_t> times, steps;
    std::vector<uint32_t> clocks;
    TVTEngine* self = nullptr;
    EngineRunOptions options;
    options.FrameLimit = 5;
    options.ForceRecording = c.forced;
    // 15 bits is reached through Force555 on a 16-bit request, hence the bits argument of 16
    // passed below.
    options.Force555 = c.bits == 15;
    auto engine = Make(
        [&](int32_t step) {
            times.push_back(self->Time);
            steps.push_back(step);
            // Read inside the handler, FrameClock still holds the previous frame's time, as the
            // expected clocks show.
            clocks.push_back(self->Draw->FrameClock);
            uint8_t r, g, b;
            FrameColour(int(times.size()), r, g, b);
            // Every pixel is set to the frame's colour in the buffer's own format, so any corner
            // read back from a file tells which frame it holds.
            const uint32_t pixel = DrawTarget.Format.FromRgb(r, g, b);
            for (int y = 0; y < DrawTarget.Height; ++y)
                for (int x = 0; x < DrawTarget.Width; ++x) DrawTarget.Set(x, y, pixel);
        },
        std::move(options), c.bits == 15 ? 16 : c.bits);
    self = engine.get();
    // The script cases turn recording on here; the forced cases leave this false and rely on
    // ForceRecording.
    engine->Recording = c.scriptRecording;
    ASSERT_EQ(engine->Draw->BitsPerPixel, c.bits);
    engine->Run();

    EXPECT_TRUE(engine->Terminated);
    // Time after frame n is n*100/3 ms rounded to the nearest (frame 2: 66.67 becomes 67), while
    // each step passed to the handler is a flat 33.
    EXPECT_EQ(times, (std::vector<int32_t>{33, 67, 100, 133, 167}));
    EXPECT_EQ(steps, (std::vector<int32_t>(5, 33)));
    EXPECT_EQ(clocks, (std::vector<uint32_t>{0, 33, 67, 100, 133}));
    // FrameLimit 5 ends play after the fifth frame, so no sixth file is written.
    EXPECT_EQ(engine->ScreenshotCount, 5);
    EXPECT_FALSE(std::filesystem::exists("Quarn000006.bmp"));
    for (int frame = 1; frame <= 5; ++frame) {
        const std::string name = test::FrameName("Quarn", frame);
        SCOPED_TRACE(name);
        ASSERT_TRUE(std::filesystem::exists(name));
        const Picture pic = test::ReadFrame(name);
        ASSERT_EQ(pic.Width, kW);
        ASSERT_EQ(pic.Height, kH);
        // Channels widened with zero low bits from the buffer's own format.
        uint8_t r, g, b, wr, wg, wb;
        FrameColour(frame, r, g, b);
        // The expected colour is the frame colour pushed into the buffer's format and back out, so
        // the comparison already allows for whatever low bits that format drops.
        engine->Draw->Format.ToRgb(engine->Draw->Format.FromRgb(r, g, b), wr, wg, wb);
        // Only the four corners are read back.
        for (int y : {0, kH - 1})
            for (int x : {0, kW - 1}) {
                EXPECT_EQ(test::PixelAt(pic, x, y), (test::Rgb{wr, wg, wb}));
            }
    }
}

TEST_F(EngineFixture, RecordedFileNames) {
    test::TempDir dir;
    auto engine = Make({});
    struct Case {
        std::string caption;  // Windows-1250, as script data
        int n;
        std::string want;     // UTF-8
    };
    // Numbers pad to six digits and longer ones are written whole; a slash becomes an underscore,
    // a caption of only dots has each dot replaced, and ..x is left as it is.
    const Case cases[] = {
        {"Quarn", 1, "Quarn000001.bmp"},
        {"Quarn", 1234567, "Quarn1234567.bmp"},
        {"Bemutat\xF3", 42, "Bemutat\xC3\xB3" "000042.bmp"},
        {"a/b", 3, "a_b000003.bmp"},
        {".", 1, "_000001.bmp"},
        {"..", 1, "__000001.bmp"},
        {"..x", 1, "..x000001.bmp"},
    };
    for (const auto& c : cases) {
        engine->Caption = c.caption;
        // ScreenshotFileName depends only on Caption and the number, so no frame needs to be
        // recorded here.
        EXPECT_EQ(engine->ScreenshotFileName(c.n), c.want);
    }
}

TEST_F(EngineFixture, FramesSeeTheMouseCopiedAtTheirStart) {
    std::vector<MouseState> seen;
    EngineRunOptions options;
    options.FrameLimit = 10;
    // Each line gives a frame number and an event delivered before that frame, so an event on line
    // N shows in seen[N-1].
    options.Input = Script(
        "2 move 10 20\n"
        "3 down left\n"
        "3 up left\n"  // a tap, pressed and released before one frame: that frame sees it down
        "5 down left\n"
        "6 move 30 40\n"
        "7 up left\n"
        "8 down right\n"
        "8 move 50 60\n"
        "8 up right\n");  // moved while tapped: the press is kept, the position is the latest
    auto engine = Make([&](int32_t) { seen.push_back(FrameMouse); }, std::move(options));
    engine->Run();
    auto at = [](int x, int y, uint8_t left, uint8_t right = 0) {
        MouseState m;
        m.X = x, m.Y = y, m.Left = left, m.Right = right;
        return m;
    };
    // Frame 4 sees the left button up again after the tap in frame 3; the press before frame 5
    // holds through frame 6's move until the release before frame 7.
    const std::vector<MouseState> want = {
        at(0, 0, 0),   at(10, 20, 0), at(10, 20, 1), at(10, 20, 0), at(10, 20, 1),
        at(30, 40, 1), at(30, 40, 0), at(50, 60, 0, 1), at(50, 60, 0), at(50, 60, 0),
    };
    ASSERT_EQ(seen.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(seen[i], want[i]) << "frame " << i + 1;
    EXPECT_EQ(Mouse, at(50, 60, 0));  // the record itself always holds the latest state
}

TEST_F(EngineFixture, EscapeAndCloseEndPlayBeforeTheirFrame) {
    // An event numbered N ends play before frame N runs: escape or close at 3 leaves two frames,
    // escape at 1 leaves none.
    for (const char* line : {"3 key escape\n", "3 close\n", "1 key escape\n"}) {
        SCOPED_TRACE(line);
        int frames = 0;
        EngineRunOptions options;
        options.FrameLimit = 100;
        options.Input = Script(line);
        auto engine = Make([&](int32_t) { ++frames; }, std::move(options));
        engine->Run();
        EXPECT_TRUE(engine->Terminated);
        EXPECT_EQ(frames, line[0] - '0' - 1);
    }
}

TEST_F(EngineFixture, FrameLimitCountsOverTheWholeProcessAcrossStops) {
    int frames = 0;
    TVTEngine* self = nullptr;
    EngineRunOptions options;
    options.FrameLimit = 5;
    auto engine = Make(
        [&](int32_t) {
            if (++frames == 3) self->StopRequested = true;  // as the end of a script part does
        },
        std::move(options));
    self = engine.get();
    // Run returns at the stop without setting Terminated, and the second Run carries the count on
    // from 3 rather than starting again from 0.
    engine->Run();
    EXPECT_EQ(frames, 3);
    EXPECT_FALSE(engine->Terminated);
    engine->StopRequested = false;
    engine->Run();
    EXPECT_EQ(frames, 5);
    // ProcessFrames counts frames over both Run calls, and that total is what FrameLimit is
    // checked against.
    EXPECT_EQ(engine->ProcessFrames(), 5u);
    EXPECT_TRUE(engine->Terminated);
}

TEST_F(EngineFixture, ActiveFollowsFocusInFullscreenAndMinimiseInBothModes) {
    struct Case {
        bool fullscreen;
        EventType event;
        bool startActive, wantActive;
    };
    // In fullscreen, focus loss and gain set Active; windowed, focus changes leave it unchanged;
    // minimise and restore clear and set it in both modes.
    const Case cases[] = {
        {true, EventType::FocusLost, true, false},  {true, EventType::FocusGained, false, true},
        {false, EventType::FocusLost, true, true},  {false, EventType::FocusGained, false, false},
        {true, EventType::Minimized, true, false},  {false, EventType::Minimized, true, false},
        {true, EventType::Restored, false, true},   {false, EventType::Restored, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "fullscreen " << c.fullscreen << " event " << int(c.event));
        auto engine = Make({}, {}, 16, c.fullscreen);
        // Active is a global, set before the event so each case starts from a known value.
        Active = c.startActive;
        Event e;
        e.Type = c.event;
        // The event goes straight to WindowProc, with no loop running.
        engine->WindowProc(e);
        EXPECT_EQ(Active, c.wantActive);
    }
}

TEST_F(EngineFixture, NoFrameWhileInactiveOrInsideAFrame) {
    test::TempDir dir;
    int frames = 0;
    TVTEngine* self = nullptr;
    auto engine = Make([&](int32_t) {
        ++frames;
        self->DoFrame();  // a callback that pumps the loop starts no frame inside this one
    });
    self = engine.get();
    engine->Recording = true;
    // With Recording on, each DoFrame advances Time by the fixed step and records a frame, which
    // makes the counts below exact.
    engine->DoFrame();
    EXPECT_EQ(frames, 1);
    Active = false;
    // While Active is false DoFrame runs no frame and Time stays at 33.
    engine->DoFrame();
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(engine->Time, 33);
    Active = true;
    engine->DoFrame();
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(engine->Time, 67);
    // Two frames ran, so two screenshots; the nested DoFrame in the handler added none.
    EXPECT_EQ(engine->ScreenshotCount, 2);
}

TEST_F(EngineFixture, AFailingFrameLeavesRunWithoutEndingTheFrame) {
    test::TempDir dir;
    int frames = 0;
    auto engine = Make([&](int32_t) {
        if (++frames == 2) throw std::runtime_error("frame failed");
    });
    engine->Recording = true;
    // The exception from the second frame leaves Run unchanged in type.
    EXPECT_THROW(engine->Run(), std::runtime_error);
    // InFrame is cleared even though the frame threw, so a later DoFrame is not treated as being
    // inside a frame.
    EXPECT_FALSE(engine->Draw->InFrame);
    EXPECT_TRUE(std::filesystem::exists("Quarn000001.bmp"));
    EXPECT_FALSE(std::filesystem::exists("Quarn000002.bmp"));
    // Only the first frame reached the display; the failing one was neither recorded nor
    // presented.
    EXPECT_EQ(Headless(*engine).PresentCount(), 1);
}

TEST_F(EngineFixture, StartUpTextIsCentredOnTheDisplayTarget) {
    std::string error;
    // The same face at size 12 is measured here to get the box the centred text must fall inside.
    auto font = SystemFont::Open({"MS Sans Serif", 12, 96, true}, error);
    ASSERT_TRUE(font) << error;
    int tw = 0, th = 0;
    font->Measure("Loading...", tw, th);
    // For a text 40 pixels wide, say, x0 is (64 - 40) / 2 = 12; the same rule on the height gives
    // y0.
    const int x0 = (kW - tw) / 2, y0 = (kH - th) / 2;

    struct Mode {
        bool fullscreen, pageFlip;
    };
    for (const Mode mode : {Mode{true, false}, Mode{false, false}, Mode{true, true}}) {
        SCOPED_TRACE(::testing::Message() << "fullscreen " << mode.fullscreen << " flip " << mode.pageFlip);
        auto engine = Make({}, {}, 16, mode.fullscreen, mode.pageFlip);
        engine->Draw->FontSize = 12;
        engine->Draw->FontStyle = FontStyleBold;
        // Coordinates of -1, -1 ask for the text centred on the display.
        engine->DrawText(-1, -1, 0xFFFFFF, "Loading...");
        // With page flipping the text shows only when the caller flips.
        EXPECT_EQ(Headless(*engine).PresentCount(), mode.pageFlip ? 0 : 1);
        // The flip brings the text onto the display, so the check below is the same in all three
        // modes.
        if (mode.pageFlip) engine->Draw->Flip();

        // The text went straight to the display target, not into the work buffer.
        const auto& shown = Headless(*engine).LastFrameBgr();
        ASSERT_EQ(shown.size(), size_t(kW * kH * 3));
        int lit = 0, outside = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const uint8_t* p = &shown[(size_t(y) * kW + x) * 3];
                // A pixel counts as lit if any of its three bytes is nonzero.
                if (p[0] | p[1] | p[2]) {
                    ++lit;
                    outside += x < x0 || x >= x0 + tw || y < y0 || y >= y0 + th;
                }
            }
        EXPECT_GT(lit, 20);
        EXPECT_EQ(outside, 0);
        // The work buffer holds only zeros, which shows the text bypassed it.
        for (int i = 0; i < engine->Draw->RowBytes * kH; ++i) ASSERT_EQ(engine->Draw->WorkDesc.Pixels[i], 0);
    }
}

TEST_F(EngineFixture, RealTimeClockSumsTheMeasuredSteps) {
    std::vector<int32_t> steps;
    std::vector<uint32_t> fps;
    TVTEngine* self = nullptr;
    EngineRunOptions options;
    options.FrameLimit = 3;
    auto engine = Make(
        [&](int32_t step) {
            steps.push_back(step);
            fps.push_back(self->Fps);
            // During the handler FrameClock equals LastTick, the tick taken at the start of this
            // frame.
            EXPECT_EQ(self->Draw->FrameClock, self->LastTick);
            // The 20 ms sleep makes every later step at least 20 ms of measured time.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        },
        std::move(options));
    self = engine.get();
    const uint32_t built = engine->LastTick;
    engine->Run();
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_GE(steps[1], 20);
    EXPECT_GE(steps[2], 20);
    EXPECT_EQ(engine->Time, steps[0] + steps[1] + steps[2]);
    // LastTick taken at construction is the base, so the three steps add up to exactly the ticks
    // since the engine was built.
    EXPECT_EQ(uint32_t(engine->Time), engine->LastTick - built) << "the first step counts from construction";
    // The first measurement falls in the first frame and, with no frame counted yet, gives 0.
    EXPECT_EQ(fps[0], 0u);
}

TEST_F(EngineFixture, FifteenBitDisplayIsReportedOnTheFpsLine) {
    EngineRunOptions options;
    // Force555 turns the 16-bit request into a 555 buffer that reports 15 bits.
    options.Force555 = true;
    options.FrameLimit = 1;
    auto engine = Make({}, std::move(options));
    EXPECT_EQ(engine->Draw->BitsPerPixel, 15);
    EXPECT_TRUE(engine->Draw->Is555);
    engine->ShowFps = true;
    engine->Run();
    // After one frame with ShowFps on, StatusText holds exactly 15Bit for this display.
    EXPECT_EQ(StatusText, "15Bit");
}

TEST_F(EngineFixture, FpsLineIsDrawnWithTheFirstBitmapFontIntoTheWorkBuffer) {
    test::TempDir dir;
    // Font 0: 96 cells of 7 x 13, cell g filled with g + 1.
    std::vector<uint32_t> sheet(672 * 13);
    for (int32_t y = 0; y < 13; ++y)
        for (int32_t x = 0; x < 672; ++x) sheet[size_t(y * 672 + x)] = uint32_t(x / 7 + 1);
    // The package holds font 0 only, under the first entry name.
    test::WritePackage("f.vtr", {{TVTFont::EntryNames[0], 3, 672, 13, test::RawBytes16(sheet)}});

    EngineRunOptions options;
    options.FrameLimit = 1;
    options.ForceRecording = true;  // the rate shown is then the recording's own
    auto engine = Make({}, std::move(options));
    engine->Font = std::make_unique<TVTFont>(engine->Draw.get(), "f.vtr");
    engine->Font->SetFont(3);  // the line always uses font 0
    engine->ShowFps = true;
    engine->FpsX = 5;
    engine->FpsY = 3;
    // StatusText is drawn after the rate, as the reference string FPS:30 Sec1 shows.
    StatusText = "Sec1";
    engine->Run();

    // A reference screen is drawn directly with font 0, and the whole work buffer must match it
    // pixel for pixel.
    test::Screen reference(kW, kH, 16);
    TVTFont font(&reference.Draw, "f.vtr");
    font.DrawText(5, 3, "FPS:30 Sec1");
    int lit = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            ASSERT_EQ(engine->Draw->WorkDesc.Get(x, y), reference.At(x, y)) << "at " << x << "," << y;
            lit += reference.At(x, y) != 0;
        }
    // At least one lit pixel rules out both sides being blank.
    EXPECT_GT(lit, 0);
    // And what was recorded and shown is that buffer.
    EXPECT_TRUE(std::filesystem::exists("Quarn000001.bmp"));
}

TEST_F(EngineFixture, CursorAndParts) {
    auto engine = Make({});
    EXPECT_TRUE(engine->Sprites);
    ASSERT_TRUE(engine->Map);
    EXPECT_FALSE(engine->SoundAvailable);
    engine->SetCursorVisible(false);
    EXPECT_TRUE(CursorHidden);
    // The global CursorHidden and the headless window's cursor must agree after each call.
    EXPECT_FALSE(Headless(*engine).CursorVisible());
    engine->SetCursorVisible(true);
    EXPECT_FALSE(CursorHidden);
    EXPECT_TRUE(Headless(*engine).CursorVisible());

    TVTMap& map = *engine->Map;
    // Changed stays false when the scroll is set to the value already held (0) and turns true once
    // it moves, to 7.
    EXPECT_FALSE(map.Changed);
    map.SetScrollX(0);
    EXPECT_FALSE(map.Changed);
    map.SetScrollY(7);
    EXPECT_TRUE(map.Changed);
    EXPECT_EQ(map.ScrollY, 7);
}

TEST(EngineFatal, AWindowThatCannotBeMadeEndsPlayWithTheStepsPrefix) {
    // A real window with no X server to show it on.
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    // Headless mode is off so a real window is attempted; dialogs are off and the fatal text is
    // read back through ShownFatal.
    SetHeadlessMode(false);
    SetDialogsEnabled(false);
    const std::string text =
        test::ShownFatal([] { TVTEngine engine(nullptr, kW, kH, 16, "Quarn", {}, {}, false, false, ""); });
    // The fatal text starts with the step that failed, CreateSurface, followed by a reason.
    EXPECT_EQ(text.rfind("CreateSurface: ", 0), 0u) << text;
    EXPECT_GT(text.size(), std::string("CreateSurface: ").size());
    // Headless mode is process-wide, so it is turned back on for the tests that follow.
    SetHeadlessMode(true);
}

TEST(EngineFatal, ADisplayLargerThanAnyPictureEndsPlayWithoutAllocatingIt) {
    // Sizes from a damaged engine line: one side too long, or too many pixels in all.
    const std::pair<int32_t, int32_t> sizes[] = {{40000, 8}, {8, 40000}, {16384, 16384}};
    SetHeadlessMode(true);
    SetDialogsEnabled(false);
    for (const auto& [w, h] : sizes) {
        const std::string text =
            test::ShownFatal([w = w, h = h] { TVTEngine engine(nullptr, w, h, 16, "Quarn", {}, {}, false, false, ""); });
        // Each size must fail at SetDisplayMode, the step that sets up the display.
        EXPECT_EQ(text.rfind("SetDisplayMode: ", 0), 0u) << w << " x " << h << ": " << text;
    }
}

}  // namespace
}  // namespace quarn
