#include <gtest/gtest.h>

#include "ddraw/Button.h"
#include "script/Keywords.h"
#include "script/Loader.h"
#include "script/ScriptFixture.h"
#include "support/Files.h"

namespace quarn::test {
namespace {

// A control whose busy state and button the test sets by hand.
class FakeControl final : public TZQControlObject {
public:
    explicit FakeControl(bool* freed = nullptr) : freed_(freed) {}
    ~FakeControl() override {
        if (freed_) *freed_ = true;
    }
    bool Busy() const override { return BusyNow; }
    const std::string* ButtonTarget(const TVTButton* button) const override {
        return button == &Button ? &Target : nullptr;
    }

    bool BusyNow = false;
    TVTButton Button;  // only its address is compared
    std::string Target;

private:
    bool* freed_;
};

class InterpreterTest : public ::testing::Test {
protected:
    // Loads a script into the sections and starts the default engine; nothing is played yet.
    void Load(const std::string& text) {
        dir_.Write("main.qrn", text);
        TZQLoader(q()).LoadScriptFile("main.qrn");
        if (!q().EngineReady) q().CreateEngine(EngineSettings{});
    }
    // Advances the engine clock by ms and builds one frame.
    void Frame(uint32_t ms = 0) {
        h_.Engine().Now += ms;
        q().FrameHook();
    }
    // A control record in the main section, created before the script that names it is loaded.
    FakeControl& AddControl(const std::string& name, TZQKind kind, bool* freed = nullptr) {
        auto record = std::make_unique<TZQControl>();
        record->Kind = kind;
        record->Name = name;
        record->Control = std::make_unique<FakeControl>(freed);
        auto& object = static_cast<FakeControl&>(*record->Control);
        q().MainSection().Controls.push_back(std::move(record));
        return object;
    }
    std::string Var(const std::string& name) {
        const TZQVariable* v = q().Interpreter.FindVariable(name);
        return v ? v->Value : "<none>";
    }
    std::string Current() { return q().CurrentSection->Name; }
    TQuarn& q() { return h_.Quarn; }

    TempDir dir_;  // the current folder while the test runs
    ScriptHarness h_;
};

// The variables of the scripts below.
const char* const kVars = "CREATEVAR(A)\nCREATEVAR(B)\nCREATEVAR(C)\nCREATEVAR(D)\n";

TEST_F(InterpreterTest, CommandsBeforeAWaitPlayInOneFrameAndTheNextAfterTheWait) {
    Load(std::string(kVars) + "SETVALUE(A,1)\nSETVALUE(B,1)\nSETVALUE(C,1)\nWAIT(500)\nSETVALUE(D,1)\n");
    Frame();
    EXPECT_EQ(Var("A") + Var("B") + Var("C") + Var("D"), "111");
    Frame(300);
    Frame(199);
    EXPECT_EQ(Var("D"), "");
    Frame(1);
    EXPECT_EQ(Var("D"), "1");
}

TEST_F(InterpreterTest, WaitsCountEngineTime) {
    struct Case {
        const char* wait;
        std::vector<uint32_t> framesUntilDone;  // frame steps; the command after the wait plays in the last
    };
    const Case cases[] = {
        {"WAIT(0)", {33}},           // a wait of 0 lasts one frame
        {"WAIT(100)", {33, 33, 34}},  // 100 ms at the recording step of 33 1/3 ms
        {"WAIT(ABC)", {33}},         // a bad integer warns and waits 0
    };
    for (const auto& c : cases) {
        ScriptHarness h;
        dir_.Write("w.qrn", std::string("CREATEVAR(A)\n") + c.wait + "\nSETVALUE(A,DONE)\n");
        TZQLoader(h.Quarn).LoadScriptFile("w.qrn");
        h.Quarn.CreateEngine(EngineSettings{});
        h.Engine().Now = 0xFFFFFFF0u;  // the clock wraps during the wait
        h.Quarn.FrameHook();
        for (uint32_t step : c.framesUntilDone) {
            EXPECT_EQ(h.Quarn.Interpreter.FindVariable("A")->Value, "") << c.wait;
            h.Engine().Now += step;
            h.Quarn.FrameHook();
        }
        EXPECT_EQ(h.Quarn.Interpreter.FindVariable("A")->Value, "DONE") << c.wait;
    }
    ScriptHarness h;
    dir_.Write("w.qrn", "WAIT(Q1)\n");
    TZQLoader(h.Quarn).LoadScriptFile("w.qrn");
    h.Quarn.CreateEngine(EngineSettings{});
    h.Quarn.FrameHook();
    EXPECT_EQ(h.Texts(), std::vector<std::string>{"Hibás egész szám effekt paraméter."});
}

TEST_F(InterpreterTest, CallToASectionWithoutReturnLeavesItCurrent) {
    Load(std::string(kVars) + "CALL(S)\nSETVALUE(A,AFTER)\n[S]\nSETVALUE(B,IN)\n");
    Frame();
    Frame(33);
    EXPECT_EQ(Current(), "S");
    EXPECT_EQ(Var("A"), "");
    EXPECT_EQ(Var("B"), "IN");
    ASSERT_EQ(q().ReturnStack.size(), 1u);
}

TEST_F(InterpreterTest, JumpLeavesASectionToContinueAndReturnToStartOver) {
    Load(std::string(kVars) +
         "JUMP(J)\nCALL(R)\nSETVALUE(C,)\nCALL(R)\n"
         "[J]\nSETVALUE(A,FIRST)\nJUMP(K)\nSETVALUE(A,SECOND)\nJUMP(<MAIN SECTION>)\n"
         "[K]\nJUMP(J)\n"
         "[R]\nSETVALUE(C,R)\nRETURN\n");
    // The main section's name cannot be reached from a script.
    EXPECT_THROW(Frame(), ScriptExit);
    EXPECT_EQ(Var("A"), "SECOND");
    EXPECT_EQ(h_.Texts().back(), "Nem létező szekció: <MAIN SECTION>");

    ScriptHarness h;
    dir_.Write("r.qrn", std::string(kVars) + "CALL(R)\nSETVALUE(C,)\nCALL(R)\n[R]\nSETVALUE(C,R)\nRETURN\n");
    TZQLoader(h.Quarn).LoadScriptFile("r.qrn");
    h.Quarn.CreateEngine(EngineSettings{});
    h.Quarn.FrameHook();
    // The second call played R from its first command again.
    EXPECT_EQ(h.Quarn.Interpreter.FindVariable("C")->Value, "R");
    EXPECT_EQ(h.Quarn.Sections[1]->Index, -1);
    EXPECT_EQ(h.Quarn.CurrentSection, &h.Quarn.MainSection());
}

// A section that counts its plays in C: "", I, II, III, IIII.
const char* const kCounter =
    "[S]\nIFSETVALUE(C,=,III,C,IIII)\nIFSETVALUE(C,=,II,C,III)\nIFSETVALUE(C,=,I,C,II)\nIFSETVALUE(C,=,,C,I)\n";

TEST_F(InterpreterTest, RepeatedCallPlaysTheSectionCountPlusOneTimes) {
    Load(std::string(kVars) + "REPEATEDCALL(S,2)\nSETVALUE(D,DONE)\n" + kCounter + "RETURN\n");
    Frame();
    EXPECT_EQ(Var("C"), "III");
    EXPECT_EQ(Var("D"), "DONE");
    EXPECT_EQ(q().RepeatCount, 0);
}

TEST_F(InterpreterTest, RepeatedCallWithoutCountRepeatsWithoutEnd) {
    Load(std::string(kVars) + "REPEATEDCALL(S)\nSETVALUE(D,DONE)\n" + kCounter + "WAIT(10)\nRETURN\n");
    for (int i = 0; i < 6; ++i) Frame(33);
    EXPECT_EQ(Var("C"), "IIII");
    EXPECT_EQ(Var("D"), "");
    EXPECT_LT(q().RepeatCount, 0);
}

TEST_F(InterpreterTest, EndlessRepetitionWithoutAWaitStillEndsTheFrame) {
    Load("REPEATEDCALL(S,-1)\n[S]\nRETURN\n");
    Frame();  // returns instead of playing for ever
    Frame(33);
    EXPECT_LT(q().RepeatCount, 0);

    // The most negative count repeats without end too: it never wraps round to a positive one.
    ScriptHarness h;
    dir_.Write("m.qrn", "REPEATEDCALL(S,$80000000)\n[S]\nRETURN\n");
    TZQLoader(h.Quarn).LoadScriptFile("m.qrn");
    h.Quarn.CreateEngine(EngineSettings{});
    h.Quarn.FrameHook();
    EXPECT_LT(h.Quarn.RepeatCount, 0);
    EXPECT_EQ(h.Quarn.CurrentSection->Name, "S");
}

TEST_F(InterpreterTest, ConditionsCompareUpperCasedTextByByte) {
    struct Case {
        const char* value;  // Windows-1250
        const char* op;
        const char* other;
        bool holds;
    };
    const Case cases[] = {
        {"10", "<", "9", true},       {"9", ">=", "10", true},     {"ABC", "<", "ABCD", true},
        {"ABCD", "<=", "ABC", false}, {"\xE1", "=", "\xC1", true},  // á equals Á
        {"\xF5", "=", "\xD5", true},  {"\xFB", "<>", "\xDB", false},  // ő and Ő, ű and Ű
        {"Z", "<", "\xC1", true},     {"B", ">", "A", true},       {"A", "<>", "B", true},
    };
    for (const auto& c : cases) {
        ScriptHarness h;
        dir_.Write("c.qrn", std::string("CREATEVAR(V)\nCREATEVAR(R)\nIFSETVALUE(V,") + c.op + "," + c.other +
                                ",R,YES)\nIFCALL(V," + c.op + "," + c.other + ",S)\n[S]\n");
        TZQLoader(h.Quarn).LoadScriptFile("c.qrn");
        h.Quarn.CreateEngine(EngineSettings{});
        h.Quarn.Interpreter.FindVariable("V")->Value = c.value;
        h.Quarn.FrameHook();
        EXPECT_EQ(h.Quarn.Interpreter.FindVariable("R")->Value, c.holds ? "YES" : "") << c.value << c.op << c.other;
        EXPECT_EQ(h.Quarn.CurrentSection->Name, c.holds ? "S" : "<Main Section>") << c.value << c.op << c.other;
    }
}

TEST_F(InterpreterTest, ConditionAndVariableWarningsLetPlayGoOn) {
    Load(std::string(kVars) +
         "IFCALL(A,=<,,S)\nIFJUMP(NOVAR,=,,S)\nIFSETVALUE(A,=,,NOVAR2,X)\nSETVALUE(NOVAR3,X)\nRETURN\n"
         "SETVALUE(B,next)\nSETVALUE(C,\xE1rv\xEDz)\n[S]\n");
    Frame();
    const std::vector<std::string> expected = {
        "Érvénytelen operátor: =<",
        "Változó nem létezik: NOVAR",
        "Változó nem létezik: NOVAR2",
        "Változó nem létezik: NOVAR3",
        "Visszatérés (Return) hívás nélkül.",
    };
    EXPECT_EQ(h_.Texts(), expected);
    for (const auto& [caption, text] : h_.Messages.Shown) EXPECT_EQ(caption, "Üzenet");
    EXPECT_EQ(Current(), "<Main Section>");
    // Values are stored upper-cased, a to z only.
    EXPECT_EQ(Var("B"), "NEXT");
    EXPECT_EQ(Var("C"), "\xE1RV\xEDZ");
}

TEST_F(InterpreterTest, ButtonsCallTheirTargetOrReturn) {
    FakeControl& toMenu = AddControl("GO", TZQKind::Button);
    toMenu.Target = "MENU";
    Load(std::string(kVars) + "SETVALUE(A,START)\n[MENU]\nSETVALUE(B,IN)\n");
    auto back = std::make_unique<TZQControl>();
    back->Kind = TZQKind::Button;
    back->Name = "BACK";
    back->Control = std::make_unique<FakeControl>();
    auto& backButton = static_cast<FakeControl&>(*back->Control);
    backButton.Target = " return ";
    q().Sections[1]->Controls.push_back(std::move(back));

    Frame();
    // Only the current section's buttons answer.
    EXPECT_FALSE(q().Interpreter.ButtonClicked(&backButton.Button));
    EXPECT_TRUE(q().Interpreter.ButtonClicked(&toMenu.Button));
    Frame(33);
    EXPECT_EQ(Current(), "MENU");
    EXPECT_EQ(Var("B"), "IN");
    EXPECT_TRUE(q().Interpreter.ButtonClicked(&backButton.Button));
    EXPECT_EQ(Current(), "<Main Section>");
    EXPECT_EQ(q().Sections[1]->Index, -1);
    EXPECT_TRUE(h_.Texts().empty());
}

TEST_F(InterpreterTest, WaitForBlocksWhileTheControlIsBusy) {
    FakeControl& text = AddControl("T", TZQKind::Text);
    FakeControl& other = AddControl("O", TZQKind::Object3D);
    other.BusyNow = true;  // a 3D object never makes WAITFOR wait
    Load(std::string(kVars) + "WAITFOR(O)\nWAITFOR(T)\nSETVALUE(A,1)\nWAITFOR(T)\nSETVALUE(B,1)\n");
    Frame();
    EXPECT_EQ(Var("A"), "1");
    text.BusyNow = true;
    Frame();  // the first WAITFOR(T) has passed; the second one is not reached yet
    EXPECT_EQ(Var("B"), "1");

    ScriptHarness h;
    auto record = std::make_unique<TZQControl>();
    record->Kind = TZQKind::Image;
    record->Name = "I";
    record->Control = std::make_unique<FakeControl>();
    auto& image = static_cast<FakeControl&>(*record->Control);
    image.BusyNow = true;
    h.Quarn.MainSection().Controls.push_back(std::move(record));
    dir_.Write("f.qrn", "CREATEVAR(A)\nWAITFOR(I)\nSETVALUE(A,1)\n");
    TZQLoader(h.Quarn).LoadScriptFile("f.qrn");
    h.Quarn.CreateEngine(EngineSettings{});
    h.Quarn.FrameHook();
    h.Quarn.FrameHook();
    EXPECT_EQ(h.Quarn.Interpreter.FindVariable("A")->Value, "");
    image.BusyNow = false;
    h.Quarn.FrameHook();
    EXPECT_EQ(h.Quarn.Interpreter.FindVariable("A")->Value, "1");
}

TEST_F(InterpreterTest, TraceNamesSectionsCommandsAndEndedWaitsWhereTheyStand) {
    std::vector<std::string> trace;
    q().Trace.SetSink([&](const std::string& line) { trace.push_back(line); });
    FakeControl& text = AddControl("T", TZQKind::Text);
    text.BusyNow = true;
    dir_.Write("part.qrn", "// the called section\n[S]\nWAITFOR(T)\nRETURN\n");
    Load("CREATEVAR(A)\n$I part.qrn\nWAIT(50)\nCALL(s)\nJUMP(J)\n[J]\nSETVALUE(A,\xC1)\n");
    Frame();
    Frame(30);
    Frame(20);
    Frame(10);
    text.BusyNow = false;
    Frame(10);
    EXPECT_EQ(trace, (std::vector<std::string>{
                         "main.qrn:3: play WAIT(50)",
                         "main.qrn:3: wait ended at 50 ms: WAIT(50)",
                         "main.qrn:4: play CALL(s)",
                         "part.qrn:2: section S entered by a call",
                         "part.qrn:3: play WAITFOR(T)",
                         "part.qrn:3: wait ended at 70 ms: WAITFOR(T)",
                         "part.qrn:4: play RETURN",
                         "main.qrn:5: play JUMP(J)",
                         "main.qrn:6: section J entered by a jump",
                         "main.qrn:7: play SETVALUE(A,Á)",  // the script's Windows-1250 shown in UTF-8
                     }));

    // A packaged script's lines are named after its entry.
    ScriptHarness h;
    trace.clear();
    h.Quarn.Trace.SetSink([&](const std::string& line) { trace.push_back(line); });
    TZQLoader(h.Quarn).LoadLines({"// packaged", "WAIT(10)"}, "show.qrn");
    h.Quarn.CreateEngine(EngineSettings{});
    h.Quarn.FrameHook();
    EXPECT_EQ(trace, std::vector<std::string>{"show.qrn:2: play WAIT(10)"});
}

TEST_F(InterpreterTest, FreedControlsAreForgottenByEveryCommand) {
    bool freed = false;
    AddControl("IMG", TZQKind::Image, &freed);
    Load(std::string(kVars) + "MOVEIMAGE(IMG,1,2,100)\nCALL(S)\n[S]\nSHOWIMAGE(IMG)\n[T]\nFREE(IMG)\nWAITFOR(IMG)\n");
    Frame();
    EXPECT_EQ(h_.Engine().StatusText, "Nr: 0, effect: MOVEIMAGE");
    EXPECT_TRUE(q().MainSection().Commands[0]->Active);
    // FREE names a control of another section: nothing is freed.
    q().Interpreter.EnterSection("T", true);
    Frame();
    EXPECT_FALSE(freed);

    ScriptHarness h;
    bool freed2 = false;
    auto record = std::make_unique<TZQControl>();
    record->Kind = TZQKind::Image;
    record->Name = "IMG";
    record->Control = std::make_unique<FakeControl>(&freed2);
    h.Quarn.MainSection().Controls.push_back(std::move(record));
    dir_.Write("f.qrn", "CREATEVAR(A)\nMOVEIMAGE(IMG,1,2,100)\nFREE(IMG)\nWAITFOR(IMG)\nSETVALUE(A,1)\nCALL(S)\n"
                        "[S]\nSHOWIMAGE(IMG)\nFREE(IMG)\nSETVALUE(A,2)\n");
    TZQLoader(h.Quarn).LoadScriptFile("f.qrn");
    h.Quarn.CreateEngine(EngineSettings{});
    h.Quarn.FrameHook();
    EXPECT_TRUE(freed2);
    EXPECT_TRUE(h.Quarn.MainSection().Controls.empty());
    for (const auto& s : h.Quarn.Sections)
        for (const auto& c : s->Commands) EXPECT_EQ(c->Control, nullptr) << c->Keyword;
    EXPECT_FALSE(h.Quarn.MainSection().Commands[0]->Active);
    EXPECT_EQ(h.Quarn.Interpreter.FindVariable("A")->Value, "2");
}

TEST_F(InterpreterTest, ControlKindStopsAtACallerCycle) {
    FakeControl& c = AddControl("C", TZQKind::Sound);
    Load("JUMP(A)\n[A]\nJUMP(B)\n[B]\nJUMP(A)\n");
    Frame();  // main -> A -> B -> A: A and B are each other's callers
    EXPECT_EQ(q().Sections[1]->Caller, q().Sections[2].get());
    EXPECT_EQ(q().Sections[2]->Caller, q().Sections[1].get());
    FakeControl stray;
    EXPECT_EQ(q().Interpreter.ControlKind(&stray), TZQKind::None);
    EXPECT_EQ(q().Interpreter.ControlKind(&c), TZQKind::None);  // main is not among A's callers any more
    q().Interpreter.EnterSection("<Main Section>", false);
    EXPECT_EQ(q().Interpreter.ControlKind(&c), TZQKind::Sound);
}

TEST_F(InterpreterTest, ScreenAndEngineSwitchesReachTheEngine) {
    Load("CURSOROFF\nSHOWFPS\nWAITRETRACEON\nREDRAWALWAYS\nSHOWCALLERCONTROLS\nWAIT(10)\nCURSORON\nHIDEFPS\n"
         "WAITRETRACEOFF\nQUIT\nENDPART\n");
    h_.Engine().CursorVisible = true;
    Frame();
    EXPECT_FALSE(h_.Engine().CursorVisible);
    EXPECT_TRUE(h_.Engine().ShowFps);
    EXPECT_TRUE(h_.Engine().WaitRetrace);
    EXPECT_TRUE(q().RedrawAlways);
    EXPECT_TRUE(q().MainSection().ShowCallerControls);
    EXPECT_FALSE(h_.Engine().StopFlag);
    Frame(10);
    EXPECT_TRUE(h_.Engine().CursorVisible);
    EXPECT_FALSE(h_.Engine().ShowFps);
    EXPECT_FALSE(h_.Engine().WaitRetrace);
    EXPECT_TRUE(h_.Engine().StopFlag);
    EXPECT_TRUE(h_.Engine().QuitPosted);
}

TEST_F(InterpreterTest, ExecuteStartsOneProgramWithoutAShell) {
    Load("EXECUTE(touch one;touch two)\n");
    Frame();
    // Without a shell the ';' is part of an argument: touch makes "ONE;TOUCH" and "TWO".
    EXPECT_TRUE(WaitForFile(dir_.Path / "TWO"));
    EXPECT_TRUE(std::filesystem::exists(dir_.Path / "ONE;TOUCH"));
    EXPECT_FALSE(std::filesystem::exists(dir_.Path / "ONE"));
}

// Whole runs: parts after ENDPART, and what ends the play.
TEST_F(InterpreterTest, VariablesSurviveEndPartAndLaterPartsLoadOnlyNewLines) {
    dir_.Write("inc.qrn", "SETVALUE(N,INC1)\nENDPART\nSETVALUE(M,INC2)\n[OLD]\n");
    // Part 1 ends inside the included file, part 2 goes on there and ends in the main file, and
    // part 3 makes the section of part 2 again: the sections of a part do not outlive it.
    dir_.Write("main.qrn", "CREATEVAR(N)\nCREATEVAR(M)\n$I inc.qrn\nSETVALUE(N,MAIN)\nENDPART\nCREATEVAR(P)\n[OLD]\n");
    h_.Engines.MaxFrames = 3;
    q().Run({"main.qrn", {}, {}});
    EXPECT_TRUE(h_.Texts().empty()) << h_.Texts().front();
    EXPECT_EQ(h_.Engines.Settings.size(), 1u);
    EXPECT_EQ(h_.Engine().Loops, 3);
    EXPECT_EQ(Var("N"), "MAIN");
    EXPECT_EQ(Var("M"), "INC2");
    EXPECT_EQ(Var("P"), "");
    EXPECT_TRUE(q().Sections.empty());
}

TEST_F(InterpreterTest, OnlyAPlayedEndPartLoadsTheNextPart) {
    const char* scripts[] = {
        "QUIT\nENDPART\nFOO\n",        // quit: the restart flag is set but the part is not played on
        "WAIT(100000)\nENDPART\nFOO\n",  // the loop ends (window closed, frame limit) before ENDPART
    };
    for (const char* script : scripts) {
        ScriptHarness h;
        dir_.Write("p.qrn", script);
        h.Quarn.Run({"p.qrn", {}, {}});
        EXPECT_EQ(h.Engine().Loops, 1) << script;
        EXPECT_TRUE(h.Texts().empty()) << script;
    }
}

TEST_F(InterpreterTest, FailureEscapingPlayShowsTheReport) {
    dir_.Write("p.qrn", "NOTHING\n");
    h_.Engines.ThrowInLoop = true;
    EXPECT_THROW(q().Run({"p.qrn", {}, {}}), PlayFailure);
    ASSERT_EQ(h_.Messages.Shown.size(), 1u);
    EXPECT_EQ(h_.Messages.Shown[0], std::make_pair(std::string("Quarn"), std::string(kUnknownFailure)));
    EXPECT_TRUE(q().Sections.empty());
}

TEST_F(InterpreterTest, MissingScriptIsFatal) {
    try {
        q().Run({"x.qrn", {}, {}});
        ADD_FAILURE() << "ran";
    } catch (const ScriptExit& e) {
        EXPECT_EQ(e.Code, 1);
    }
    EXPECT_EQ(h_.Texts(), std::vector<std::string>{"x.qrn script nem található."});
    EXPECT_TRUE(h_.Engines.Settings.empty());
}

}  // namespace
}  // namespace quarn::test
