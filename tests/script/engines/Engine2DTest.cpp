// The script engine on the real 2D engine, headless: engine line and default engine, start-up
// state, button lists, recorded timing.
#include <gtest/gtest.h>

#include "ddraw/DDraw.h"
#include "ddraw/Font.h"
#include "platform/Dialogs.h"
#include "platform/Window.h"
#include "script/engines/Engine2D.h"
#include "script/engines/PlayEngineFactory.h"
#include "script/Loader.h"
#include "script/ScriptFixture.h"

namespace quarn::test {
namespace {

// Plays scripts headless through TQuarn on the real 2D engine and checks the engine each leaves
// behind: size, caption, cursor and font from the engine line or the default, the frames and
// capture files of a recorded wait, one engine and clock shared across parts, and which sections
// get a button list. Each test writes its script into a temporary folder and runs it with dialogs
// off, so messages are only recorded.
class Engine2DTest : public ::testing::Test {
protected:
    // Set before any engine is made, so the play runs without a window or dialogs.
    void SetUp() override {
        SetHeadlessMode(true);
        SetDialogsEnabled(false);
    }

    // A reference dynamic_cast, so this throws std::bad_cast if the play made an engine that is
    // not the 2D one.
    TVTEngine& Engine2D() { return dynamic_cast<TZQEngine2D&>(*quarn_.Engine).Engine2D(); }
    void Play(const std::string& script) {
        dir_.Write("s.qrn", script);
        quarn_.Run({"s.qrn", {}, {}});
    }

    TempDir dir_;  // the current folder while the test runs
    RecordingMessages messages_;
    PlayEngineFactory engines_{EngineRunOptions{}};
    TQuarn quarn_{messages_, engines_};
};

TEST_F(Engine2DTest, EngineLineOrDefaultEngine) {
    struct Case {
        const char* script;
        int32_t width, height;
        const char* caption;
        bool cursorVisible;
    };
    const Case cases[] = {
        {"CREATEENGINE(USESOFTWARE,800,600,Show,,NOFLIP,NOCAPTURE)\n"
         "CREATEENGINE(USESOFTWARE,320,200,Other,,NOFLIP,NOCAPTURE)\nQUIT\n",
         800, 600, "SHOW", false},
        {"QUIT\n", 640, 480, "Quarn", true},
    };
    // Each case gets its own TQuarn and factory, so one play's engine cannot carry into the next.
    for (const auto& c : cases) {
        RecordingMessages messages;
        PlayEngineFactory engines{EngineRunOptions{}};
        TQuarn quarn{messages, engines};
        dir_.Write("e.qrn", c.script);
        quarn.Run({"e.qrn", {}, {}});
        TVTEngine& engine = dynamic_cast<TZQEngine2D&>(*quarn.Engine).Engine2D();
        EXPECT_EQ(engine.Draw->Width, c.width) << c.script;
        EXPECT_EQ(engine.Draw->Height, c.height) << c.script;
        // Only the first engine line counts: the second one's size and caption are ignored, and
        // the caption comes back in upper case.
        EXPECT_EQ(engine.Caption, c.caption);
        EXPECT_EQ(engine.CursorVisible, c.cursorVisible) << c.script;
        EXPECT_TRUE(engine.Font) << c.script;
        EXPECT_TRUE(engine.Terminated) << c.script;
        EXPECT_TRUE(messages.Shown.empty()) << c.script;
    }
}

TEST_F(Engine2DTest, RecordedWaitOfASecondLastsThirtyFrames) {
    Play("CREATEENGINE(USESOFTWARE,64,48,Rec,,NOFLIP,CAPTURE)\nWAIT(1000)\nQUIT\n");
    // Frame 1 starts the wait; frames 2 to 31 wait; QUIT plays in frame 31.
    EXPECT_EQ(Engine2D().ProcessFrames(), 31u);
    // Captures are named from the upper-cased caption and a six-digit frame number, one per frame,
    // so frame 31 is the last file.
    EXPECT_TRUE(std::filesystem::exists(dir_.Path / "REC000031.bmp"));
    EXPECT_FALSE(std::filesystem::exists(dir_.Path / "REC000032.bmp"));
}

TEST_F(Engine2DTest, PartsShareTheEngineAndItsClock) {
    Play("CREATEENGINE(USESOFTWARE,64,48,Rec,,NOFLIP,CAPTURE)\nWAIT(100)\nENDPART\n"
         "CREATEENGINE(USESOFTWARE,64,48,Again,,NOFLIP,CAPTURE)\nWAIT(100)\nQUIT\n");
    EXPECT_EQ(Engine2D().Caption, "REC");
    EXPECT_EQ(Engine2D().ProcessFrames(), 8u);  // 1 + 3 waiting in each part
    EXPECT_TRUE(messages_.Shown.empty());
}

TEST_F(Engine2DTest, SectionsMadeAfterTheEngineGetAButtonList) {
    // The engine line sits inside BEFORE, so AFTER is created once an engine exists.
    dir_.Write("b.qrn", "[BEFORE]\nCREATEENGINE(USESOFTWARE,64,48,B,,NOFLIP,NOCAPTURE)\n[AFTER]\n");
    TZQLoader(quarn_).LoadScriptFile("b.qrn");
    ASSERT_EQ(quarn_.Sections.size(), 3u);
    EXPECT_FALSE(quarn_.Sections[0]->Buttons);  // the main section was not current
    EXPECT_TRUE(quarn_.Sections[1]->Buttons);   // current when the engine was made
    EXPECT_TRUE(quarn_.Sections[2]->Buttons);
}

}  // namespace
}  // namespace quarn::test
