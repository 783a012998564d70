// Images, buttons, texts, backgrounds and timed effects on the real 2D engine, headless, with the
// engine clock set by hand before each frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "ddraw/DDraw.h"
#include "ddraw/DrawTarget.h"
#include "ddraw/EngineState.h"
#include "ddraw/Font.h"
#include "media/package/Resource.h"
#include "platform/Dialogs.h"
#include "platform/Window.h"
#include "script/controls/Button.h"
#include "script/engines/Engine2D.h"
#include "script/engines/PlayEngineFactory.h"
#include "script/controls/Image.h"
#include "script/Loader.h"
#include "script/ScriptFixture.h"
#include "script/controls/Text.h"
#include "support/Pictures.h"

namespace quarn::test {
namespace {

constexpr uint32_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F;

// Every script starts with a small headless engine and these pictures; IMG, BTN and TXT follow.
constexpr const char* kEngine = "CREATEENGINE(USESOFTWARE,64,48,T,FONTS.VTR,NOFLIP,NOCAPTURE)\n";
constexpr const char* kControls =
    "CREATEIMAGE(IMG,,RED.BMP,0,0,FALSE,TRUE,TRUE)\n"
    "CREATEBUTTON(BTN,,BLUE.BMP,GREEN.BMP,RED.BMP,0,20,255,VISIBLE,ENABLED,S)\n"
    "CREATETEXT(TXT,\"A\",0,30,60,13,CURRIER12)\n";

class ControlsTest : public ::testing::Test {
public:
    void SetUp() override {
        SetHeadlessMode(true);
        SetDialogsEnabled(false);
        WriteSolidBmp("RED.BMP", 10, 10, {248, 0, 0});
        WriteSolidBmp("GREEN.BMP", 10, 10, {0, 252, 0});
        WriteSolidBmp("BLUE.BMP", 10, 10, {0, 0, 248});
        WriteSolidBmp("BG.BMP", 64, 48, {0, 0, 248});
        // A fixed-cell font whose every glyph is a solid block of the colour (glyph + 1).
        WriteBlockFontPackage("FONTS.VTR");
    }

    void Load(const std::string& script) {
        dir_.Write("s.qrn", kEngine + script);
        TZQLoader(quarn_).LoadScriptFile("s.qrn");
    }
    // Another script on the same engine, as the next part of a script would be loaded.
    void Reload(const std::string& script) {
        quarn_.FreeSections();
        quarn_.CreateMainSection();
        quarn_.LinesConsumed = 0;
        quarn_.RestoreOnReturn = false;
        Load(script);
    }
    TVTEngine& Engine() { return *quarn_.Engine->As2D(); }
    // One frame at engine time t (ms), drawn into the work buffer.
    void FrameAt(int32_t t) {
        Engine().Time = t;
        DrawTarget = Engine().Draw->WorkDesc;
        FrameMouse = Mouse;
        quarn_.FrameHook();
    }
    uint32_t Pixel(int x, int y) { return Engine().Draw->WorkDesc.Get(x, y); }
    template <class T>
    T& Control(const std::string& name) {
        for (const auto& s : quarn_.Sections)
            for (const auto& c : s->Controls)
                if (c->Name == name) return dynamic_cast<T&>(*c->Control);
        throw std::runtime_error("no control " + name);
    }
    TZQEffect& Command(size_t i) { return *quarn_.MainSection().Commands.at(i); }
    std::string Var(const std::string& name) { return quarn_.Interpreter.FindVariable(name)->Value; }

    TempDir dir_;  // the current folder while the test runs
    RecordingMessages messages_;
    PlayEngineFactory engines_{EngineRunOptions{}};
    TQuarn quarn_{messages_, engines_};
};

TEST_F(ControlsTest, EachEffectIsHalfwayAtHalfItsDurationAndEndsAtItsTarget) {
    using Values = std::vector<int32_t>;
    struct Case {
        const char* command;
        std::function<Values(ControlsTest&)> read;
        Values half, end;
    };
    auto image = [](ControlsTest& t) -> TZQImage& { return t.Control<TZQImage>("IMG"); };
    auto button = [](ControlsTest& t) -> TVTButton& { return *t.Control<TZQButton>("BTN").Button; };
    auto pos = [=](ControlsTest& t) { return Values{image(t).Sprite().X, image(t).Sprite().Y}; };
    auto size = [=](ControlsTest& t) { return Values{image(t).Width, image(t).Height}; };
    const Case cases[] = {
        {"MOVEIMAGE(IMG,20,10,100)", pos, {10, 5}, {20, 10}},
        // 130.5 rounds to 130, which loses bit 1 on the way; the end is the target exactly.
        {"IMAGEALPHA(IMG,6,100)", [=](ControlsTest& t) { return Values{image(t).Sprite().Alpha}; }, {128}, {6}},
        {"MOVEIMAGEALPHA(IMG,20,10,102,100)",
         [=](ControlsTest& t) { return Values{image(t).Sprite().X, image(t).Sprite().Y, image(t).Sprite().Alpha}; },
         {10, 5, 176}, {20, 10, 102}},
        {"RESIZEIMAGE(IMG,30,20,100)", size, {20, 15}, {30, 20}},
        {"MOVERESIZEIMAGE(IMG,20,10,30,20,100)",
         [=](ControlsTest& t) {
             Values v = pos(t);
             for (int32_t s : size(t)) v.push_back(s);
             return v;
         },
         {10, 5, 20, 15}, {20, 10, 30, 20}},
        {"MOVEBUTTON(BTN,20,10,100)", [=](ControlsTest& t) { return Values{button(t).GetX(), button(t).GetY()}; },
         {10, 15}, {20, 10}},
        // The last step gives 130, which the bit-1 rule turns into 128.
        {"BUTTONALPHA(BTN,130,100)", [=](ControlsTest& t) { return Values{button(t).Alpha}; }, {192}, {128}},
        {"MOVETEXT(TXT,20,10,100)",
         [](ControlsTest& t) { return Values{t.Control<TZQText>("TXT").X, t.Control<TZQText>("TXT").Y}; },
         {10, 20}, {20, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Reload(std::string(kControls) + c.command + "\n");
        ControlsTest& t = *this;
        const Values start = c.read(t);
        FrameAt(1000);  // plays and starts the effect: nothing moves yet
        EXPECT_EQ(c.read(t), start);
        TZQEffect& effect = *quarn_.MainSection().Commands.back();
        EXPECT_TRUE(effect.Active && effect.Started);
        EXPECT_TRUE(effect.Control->Busy());
        FrameAt(1050);
        EXPECT_EQ(c.read(t), c.half);
        EXPECT_TRUE(effect.Active);
        FrameAt(1100);
        EXPECT_EQ(c.read(t), c.end);
        EXPECT_FALSE(effect.Active);
        EXPECT_FALSE(effect.Control->Busy());
        EXPECT_TRUE(messages_.Shown.empty());
    }
}


TEST_F(ControlsTest, EffectsOnOneImageTakeTurnsAndWaitForEndsInTheFrameOfTheTarget) {
    Load(std::string(kControls) +
         "CREATEVAR(A)\nMOVEIMAGE(IMG,100,0,1000)\nMOVEIMAGE(IMG,100,100,1000)\nWAITFOR(IMG)\nSETVALUE(A,1)\n");
    const TVTSprite& s = Control<TZQImage>("IMG").Sprite();
    FrameAt(0);
    for (int32_t x : {25, 50, 75, 100}) {
        FrameAt(x * 10);
        EXPECT_EQ(s.X, x);
        EXPECT_EQ(s.Y, 0);
    }
    // The second move started in the frame in which the first ended, from where that one ended.
    EXPECT_FALSE(Command(0).Active);
    EXPECT_TRUE(Command(1).Started);
    EXPECT_EQ(Var("A"), "");
    for (int32_t y : {25, 50, 75}) {
        FrameAt(1000 + y * 10);
        EXPECT_EQ(s.Y, y);
        EXPECT_EQ(Var("A"), "");
    }
    FrameAt(2000);
    EXPECT_EQ(s.Y, 100);
    EXPECT_EQ(Var("A"), "1");
}

TEST_F(ControlsTest, ZeroDurationReachesTheTargetAtTheFirstStep) {
    Load(std::string(kControls) + "MOVEIMAGE(IMG,30,7,0)\nRESIZEIMAGE(IMG,4,5,0)\n");
    TZQImage& image = Control<TZQImage>("IMG");
    FrameAt(0);
    FrameAt(1);
    EXPECT_EQ(image.Sprite().X, 30);
    EXPECT_EQ(image.Sprite().Y, 7);
    FrameAt(2);  // the resize waited for the move and started in the frame it ended
    FrameAt(3);
    EXPECT_EQ(image.Width, 4);
    EXPECT_EQ(image.Height, 5);
    EXPECT_FALSE(image.Busy());
}

TEST_F(ControlsTest, AMoveToWhereTheImageIsKeepsItBusyUntilItsSectionIsEnteredAgain) {
    Load(std::string(kControls) + "CREATEVAR(A)\nMOVEIMAGE(IMG,0,0,100)\nWAITFOR(IMG)\nSETVALUE(A,1)\n");
    for (int32_t t = 0; t <= 1000; t += 100) FrameAt(t);
    EXPECT_TRUE(Control<TZQImage>("IMG").Busy());
    EXPECT_EQ(Var("A"), "");
    // Entering the section stops the effect and gives the image back.
    quarn_.Interpreter.EnterSection(kMainSectionName, /*jump=*/true);
    EXPECT_FALSE(Control<TZQImage>("IMG").Busy());
    FrameAt(1100);
    EXPECT_EQ(Var("A"), "1");
}

TEST_F(ControlsTest, FadesStepThroughAlphasWithBitOneCleared) {
    // A fade of the image from 255 to 0 over 1000 ms in frames of 33 ms, against the values the
    // common scheme gives: [255 - 0.255 t], bit 1 cleared below 255, exactly 0 at the end.
    Load(std::string(kControls) + "IMAGEALPHA(IMG,0,1000)\n");
    const TVTSprite& s = Control<TZQImage>("IMG").Sprite();
    FrameAt(0);
    long double cur = 255;
    for (int32_t t = 33; t < 1100; t += 33) {
        FrameAt(t);
        cur = std::max<long double>(0, cur - 33 * (255.0L / 1000));
        int32_t expected = int32_t(std::nearbyint(cur));
        if (expected < 255) expected &= 253;
        EXPECT_EQ(s.Alpha, expected) << t;
    }
    EXPECT_EQ(s.Alpha, 0);
    EXPECT_FALSE(Command(0).Active);

    // A button fade whose last step but one lands on 2 (which the bit-1 rule makes 0) still ends.
    Reload(std::string(kControls) + "BUTTONALPHA(BTN,0,255)\n");
    TVTButton& b = *Control<TZQButton>("BTN").Button;
    FrameAt(0);
    FrameAt(253);
    EXPECT_EQ(b.Alpha, 0);
    EXPECT_TRUE(Command(0).Active);
    FrameAt(255);
    EXPECT_EQ(b.Alpha, 0);
    EXPECT_FALSE(Command(0).Active);
    EXPECT_FALSE(Control<TZQButton>("BTN").Busy());
}

TEST_F(ControlsTest, ErasingFollowsMustClearAndBlending) {
    struct Case {
        const char* script;
        int x, y;           // a pixel to watch
        bool changesLater;  // between the first and the fifth frame
    };
    const Case cases[] = {
        // A blended image is erased before every draw: blending does not accumulate.
        {"CREATEIMAGE(I,,RED.BMP,0,0,FALSE,TRUE,MUSTCLEAR)\nSHOWIMAGE(I,VISIBLE,128)\nREDRAWALWAYS\n", 5, 5, false},
        {"CREATEIMAGE(I,,RED.BMP,0,0,FALSE,TRUE,NOTMUSTCLEAR)\nSHOWIMAGE(I,VISIBLE,128)\nREDRAWALWAYS\n", 5, 5, true},
        // A moving image leaves a trail only when it is never erased.
        {"CREATEIMAGE(I,,RED.BMP,0,0,FALSE,TRUE,MUSTCLEAR)\nMOVEIMAGE(I,40,0,100)\n", 1, 1, true},
        {"CREATEIMAGE(I,,RED.BMP,0,0,FALSE,TRUE,NOTMUSTCLEAR)\nMOVEIMAGE(I,40,0,100)\n", 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Reload(std::string("CREATEBACKGROUND(,BG.BMP)\n") + c.script);
        FrameAt(0);
        const uint32_t first = Pixel(c.x, c.y);
        EXPECT_NE(first, kBlue);
        for (int32_t t = 50; t <= 200; t += 50) FrameAt(t);
        EXPECT_EQ(Pixel(c.x, c.y) != first, c.changesLater) << std::hex << first << " " << Pixel(c.x, c.y);
    }
}

TEST_F(ControlsTest, ShownCallerControlsAreDrawnUntilTheWalkComesBackToASection) {
    // A calls B, B jumps back to A: each is the other's caller, and both show their callers'.
    Load("REDRAWALWAYS\nCREATEIMAGE(M,,RED.BMP,0,0,FALSE,TRUE,TRUE)\nCALL(A)\n"
         "[A]\nCREATEIMAGE(AI,,GREEN.BMP,20,0,FALSE,TRUE,TRUE)\nSHOWCALLERCONTROLS\nCALL(B)\n"
         "[B]\nCREATEIMAGE(BI,,BLUE.BMP,40,0,FALSE,TRUE,TRUE)\nSHOWCALLERCONTROLS\nJUMP(A)\n");
    FrameAt(0);
    EXPECT_EQ(quarn_.CurrentSection->Name, "A");
    EXPECT_EQ(Pixel(25, 5), kGreen);
    EXPECT_EQ(Pixel(45, 5), kBlue);
    EXPECT_EQ(Pixel(5, 5), 0u);  // the main section is no longer on the walk
}

TEST_F(ControlsTest, ButtonsShowHoverAndPressAndAClickCallsTheirSection) {
    // Only the first frame is redrawn by a command; later ones by the buttons' display states.
    Load(std::string(kControls) + "SHOWIMAGE(IMG,TRUE)\n[S]\nCREATEVAR(A)\nSETVALUE(A,IN)\n");
    FrameAt(0);
    EXPECT_EQ(Pixel(5, 25), kBlue);
    struct Step {
        int32_t x, y;
        bool left;
        uint32_t shown;
    };
    const Step steps[] = {{5, 25, false, kGreen}, {5, 25, true, kRed}, {30, 40, true, kBlue}, {5, 25, true, kRed}};
    int32_t t = 0;
    for (const Step& s : steps) {
        Mouse = {};
        Mouse.X = s.x, Mouse.Y = s.y, Mouse.Left = s.left;
        FrameAt(t += 33);
        EXPECT_EQ(Pixel(5, 25), s.shown) << s.x << "," << s.left;
    }
    Mouse.Left = 0;
    FrameAt(t += 33);
    EXPECT_EQ(quarn_.CurrentSection->Name, "S");
    FrameAt(t += 33);
    EXPECT_EQ(Var("A"), "IN");

    // SETBUTTON with the enabled flag only: the missing flags are true, so the button is latched down.
    Reload(std::string(kControls) + "SETBUTTON(BTN,DISABLED)\n");
    FrameAt(0);
    const TVTButton& b = *Control<TZQButton>("BTN").Button;
    EXPECT_FALSE(b.Enabled);
    EXPECT_TRUE(b.Visible);
    EXPECT_TRUE(b.Down);
}

TEST_F(ControlsTest, ImageCommandsReadTheirParameters) {
    struct Case {
        const char* command;
        int32_t x, y, alpha;
        bool visible;
    };
    const Case cases[] = {
        {"SETIMAGEPOS(IMG,7,8,INVISIBLE,100)", 7, 8, 100, false},
        {"SETIMAGEPOS(IMG,7,8,VISIBLE,ABC)", 7, 8, 255, true},  // an alpha that does not convert is opaque
        {"SETIMAGEPOS(IMG,7,8)", 7, 8, 40, true},                // no alpha keeps it; a missing flag is true
        {"SHOWIMAGE(IMG,FALSE,$10)", 0, 0, 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Reload(std::string(kControls) + "SHOWIMAGE(IMG,TRUE,40)\n" + c.command + "\n");
        FrameAt(0);
        const TVTSprite& s = Control<TZQImage>("IMG").Sprite();
        EXPECT_EQ(s.X, c.x);
        EXPECT_EQ(s.Y, c.y);
        EXPECT_EQ(s.Alpha, c.alpha);
        EXPECT_EQ(s.Visible, c.visible);
    }

    // A sheet of frames makes the section redraw every frame, and entering another section
    // recomputes that.
    WriteSolidBmp("SHEET.BMP", 40, 10, {248, 0, 0});
    Reload("CREATEIMAGE(SH,,SHEET.BMP,0,0,TRUE,TRUE,TRUE)\nSETIMAGEANIM(SH,10,10,0,FALSE,FALSE)\nCALL(S)\n[S]\n");
    EXPECT_FALSE(quarn_.Controls.HasAnimatedImage(quarn_.MainSection()));
    quarn_.Interpreter.StepCommands();
    EXPECT_EQ(Control<TZQImage>("SH").Width, 10);
    EXPECT_TRUE(quarn_.Controls.HasAnimatedImage(quarn_.MainSection()));
    EXPECT_FALSE(quarn_.HasAnimatedImage);  // S holds no image
}

TEST_F(ControlsTest, ShowTimerWritesTheEngineTimeEveryFrameAndNeverEnds) {
    Load("SHOWTIMER\n");
    FrameAt(0);
    EXPECT_EQ(StatusText, "Nr: 0, effect: SHOWTIMER");
    for (int32_t t : {1234, 5000}) {
        FrameAt(t);
        EXPECT_EQ(StatusText, std::to_string(t));
    }
    EXPECT_TRUE(Command(0).Active);
}

TEST_F(ControlsTest, AButtonInASectionMadeBeforeTheEngineGetsAButtonListThere) {
    // The main section was not current when the engine was made; the include brings it back.
    dir_.Write("inc.qrn", "NOTHING\n");
    dir_.Write("s.qrn", std::string("[A]\n") + kEngine + "$I inc.qrn\nCREATEBUTTON(B,,BLUE.BMP,,,0,0,255,TRUE,TRUE,A)\n");
    TZQLoader(quarn_).LoadScriptFile("s.qrn");
    ASSERT_TRUE(quarn_.MainSection().Buttons);
    EXPECT_EQ(dynamic_cast<TZQButtonList2D&>(*quarn_.MainSection().Buttons).List.Items.size(), 1u);
}

TEST(TextWrapTest, TokensEndAtABlankOrElseAtACommaAndAreNeverSplit) {
    // Every character measures 10 pixels.
    const TZQText::Measure measure = [](const std::string& s) { return int32_t(s.size()) * 10; };
    struct Case {
        const char* text;
        int32_t width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"ABC ABC ABC", 60, {"ABC ", "ABC ", "ABC"}},
        {"AB AB AB", 60, {"AB AB ", "AB"}},
        {"ABCDEFGH AB", 60, {"", "ABCDEFGH ", "AB"}},  // a first word wider than the box
        {"A,B,C,D", 40, {"A,B,", "C,D"}},              // no blank: commas end the tokens
        {"A B,C,D", 30, {"A ", "B,", "C,D"}},         // commas count once no blank is left
        {"", 60, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(TZQText::Wrap(c.text, c.width, measure), c.lines) << c.text;
}

TEST_F(ControlsTest, TextsComeFromQuotesOrFilesAndDrawLineByLine) {
    dir_.Write("t.txt", "AB\nCD");
    Load("CREATETEXT(Q,\"AAAA BBBB CCCC\",4,2,60,40,CURRIER12)\nCREATETEXT(F,T.TXT,0,0,500,40,CURRIER12)\n"
         "SHOWTEXT(F,FALSE)\nREDRAWALWAYS\n");
    EXPECT_EQ(Control<TZQText>("Q").Lines, (std::vector<std::string>{"AAAA ", "BBBB ", "CCCC"}));
    EXPECT_EQ(Control<TZQText>("F").Lines, (std::vector<std::string>{"AB\r\nCD\r\n"}));
    FrameAt(0);
    // Glyph g of the test font is the colour g + 1 in its blue channel; lines are 13 pixels apart.
    auto glyph = [](int g) { return uint32_t(g + 1); };
    EXPECT_EQ(Pixel(5, 3), glyph(10));   // A
    EXPECT_EQ(Pixel(5, 16), glyph(11));  // B
    EXPECT_EQ(Pixel(5, 29), glyph(12));  // C
    EXPECT_EQ(Pixel(45, 3), 0u);         // nothing after the first line's blank

    // Lines changed after they were drawn are drawn as they are now.
    Control<TZQText>("Q").Lines = {"CCCC"};
    FrameAt(1);
    EXPECT_EQ(Pixel(5, 3), glyph(12));
    EXPECT_EQ(Pixel(5, 16), 0u);

    // Lines below the last row of the coordinate range, and glyphs right of its last column, wrap
    // off the screen: nothing is drawn.
    Reload("CLEAR(BLACK)\nCREATETEXT(FAR,\"A B C\",0,2147483647,1,40,CURRIER12)\n"
           "CREATETEXT(RIGHT,\"AAAA\",2147483640,0,60,40,CURRIER12)\nREDRAWALWAYS\n");
    FrameAt(0);
    ASSERT_EQ(Control<TZQText>("FAR").Lines.size(), 4u);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(Pixel(x, y), 0u) << x << "," << y;

    EXPECT_THROW(Reload("CREATETEXT(M,MISSING.TXT,0,0,60,40,CURRIER12)\n"), FileOpenError);
}

}  // namespace
}  // namespace quarn::test
