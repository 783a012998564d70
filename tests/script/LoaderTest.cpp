/*
 * Checks how script text becomes sections and commands before anything plays: which lines are
 * fatal and how their message names the line, and how parameters, section names, the engine line
 * and includes are stored. It also checks that UTF-8 and Windows-1250 scripts come out as the same
 * bytes. Check runs a check-only run on a fresh harness, while Load leaves the main harness's
 * records alive for inspection.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "script/Keywords.h"
#include "script/Loader.h"
#include "script/ScriptFixture.h"

namespace quarn::test {
namespace {

// Scripts are read relative to the current directory, as includes are.
class LoaderTest : public ::testing::Test {
protected:
    // Loads (and plays nothing of) a script; the text of the fatal message, or "" when it loaded.
    std::string Check(const std::string& text) {
        dir_.Write("main.qrn", text);
        ScriptHarness h;
        // The fresh harness copies the failure setting, so a test can make engine start-up fail
        // before calling Check.
        h.Engines.FailWith = h_.Engines.FailWith;
        try {
            // A fatal load error leaves as ScriptExit, and the test then expects exit code 1 and
            // exactly one message box captioned Üzenet with the same text.
            h.Quarn.Run({"main.qrn", {}, {}}, /*checkOnly=*/true);
        } catch (const ScriptExit& e) {
            EXPECT_EQ(e.Code, 1);
            EXPECT_EQ(h.Messages.Shown.size(), 1u);
            EXPECT_EQ(h.Messages.Shown.back(), std::make_pair(std::string("Üzenet"), std::string(e.what())));
            return e.what();
        }
        return "";
    }

    // Loads the first part without freeing it, to look at the records.
    void Load(const std::string& text) {
        dir_.Write("main.qrn", text);
        TZQLoader(h_.Quarn).LoadScriptFile("main.qrn");
    }
    TZQSection* Section(const std::string& name) {
        for (auto& s : h_.Quarn.Sections)
            if (s->Name == name) return s.get();
        // Matching is exact, blanks and case included, so " MENU " and "MENU" are different
        // sections here.
        return nullptr;
    }

    TempDir dir_;  // the current folder while the test runs
    ScriptHarness h_;
};

TEST_F(LoaderTest, LoadErrorsNameTheirLine) {
    struct Case {
        const char* script;
        const char* message;
    };
    // Comment, whitespace-only and blank lines still count toward the line number, as Sor:5 shows.
    // Only [MENU] clashes with [menu], so blanks keep names apart. A command without parentheses
    // is unknown, and a control named before the line that creates it is invalid.
    const Case cases[] = {
        {"[MENU\n", "Hibás szekciófej. Sor:1"},
        {"// note\n   // another note\n\n\t\nFOO\n", "Ismeretlen parancs: FOO Sor:5"},
        {"[menu]\n[ MENU ]\n[MENU]\n", "Ez a szekció név már létezik: MENU Sor:3"},
        {"[RETURN]\n", "Nem használható szekció név: RETURN Sor:1"},
        {"[<main section>]\n", "Nem használható szekció név: <MAIN SECTION> Sor:1"},
        {"QUIT\nWAIT 100\n", "Ismeretlen parancs: WAIT 100 Sor:2"},
        {"CREATEVAR(A\n", "Paraméter hiba. Sor:1"},
        {"CREATEVAR(\"A)\n", "Paraméter hiba. Sor:1"},
        {"CREATEVAR(A)\nCREATEVAR(a)\n", "Már létező változó: A Sor:2"},
        {"CREATEENGINE(USESOFTWARE)\n", "Hibás egész szám paraméter. Sor:1"},
        {"CREATEENGINE(USESOFTWARE,64O,480,Q,,NOFLIP,NOCAPTURE)\n", "Hibás egész szám paraméter. Sor:1"},
        {"CREATEENGINE(USESOFTWARE,640,480,Q,,NOONEPLAY,NOCAPTURE)\n", "Hibás logikai paraméter. Sor:1"},
        {"CREATEIMAGE(IMG,P.VTR,A.BMP,1,2,TRUE,TRUE)\n", "Hibás logikai paraméter. Sor:1"},
        {"CREATE3DOBJ(O,P.VTR,M.3D,T1,T2,R,M,1,2,1;5,TRUE,TRUE)\n", "Hibás egész szám paraméter. Sor:1"},
        {"SHOWIMAGE(IMG, TRUE)\n\nCREATEIMAGE(IMG,P.VTR,A.BMP,1,2,TRUE,TRUE,FALSE)\n", "Érvénytelen kontrolnév: IMG Sor:1"},
        {"SHOWIMAGE(IMG\n", "Paraméter hiba. Sor:1"},
        {"LOWVIDMEM\nNOTHING\n[A]\nREPEATEDCALL(A,2)\nCLEAR(WHITE)\nSHOWTEXT(T)\n", "Érvénytelen kontrolnév: T Sor:6"},
    };
    for (const auto& c : cases) EXPECT_EQ(Check(c.script), c.message) << c.script;
}

TEST_F(LoaderTest, CreatingAControlTheEngineCannotShowStopsLoading) {
    const std::pair<const char*, const char*> cases[] = {
        {"CREATEANIM(V,A.MPG,0,0,10,10,TRUE,FALSE)", "Control kind not available on this engine: CREATEANIM Sor:2"},
        // The test engine has no 2D engine to draw pictures, videos and 3D objects with.
        {"CREATEIMAGE(I,,A.BMP,1,2,TRUE,TRUE,FALSE)", "Control kind not available on this engine: CREATEIMAGE Sor:2"},
        {"CREATE3DOBJ(O,,M.3D,T1,T2,WIRED,SPHERE,1,2,1.5,TRUE,TRUE)",
         "Control kind not available on this engine: CREATE3DOBJ Sor:2"},
    };
    for (const auto& [line, message] : cases) EXPECT_EQ(Check(std::string("\n") + line + "\n"), message);
}

TEST_F(LoaderTest, CommandsAndSectionsAreStoredAsWritten) {
    Load("QUIT\nQUIT(1)\nclear( white )\nwait(100) more\n[menu]\n[ MENU ]\nCALL(menu, x) // not a comment\n"
         "LOWVIDMEM\n");
    const TZQSection& main = h_.Quarn.MainSection();
    EXPECT_EQ(main.Name, "<Main Section>");
    ASSERT_EQ(main.Commands.size(), 4u);
    EXPECT_EQ(main.Commands[0]->Keyword, "QUIT");
    EXPECT_EQ(main.Commands[1]->Keyword, "QUIT");
    EXPECT_EQ(main.Commands[1]->Params, "");
    // Parameters are upper-cased and trimmed at their ends, and text after the closing
    // parenthesis, as in "wait(100) more", is dropped.
    EXPECT_EQ(main.Commands[2]->Params, "WHITE");
    EXPECT_EQ(main.Commands[3]->Code, kWait);
    EXPECT_EQ(main.Commands[3]->Params, "100");
    ASSERT_TRUE(Section("MENU"));
    ASSERT_TRUE(Section(" MENU "));
    // LOWVIDMEM sets a flag instead of becoming a command, so this section holds only CALL. The
    // "//" text after its parenthesis is dropped, while the inner blank stays.
    ASSERT_EQ(Section(" MENU ")->Commands.size(), 1u);
    EXPECT_EQ(Section(" MENU ")->Commands[0]->Params, "MENU, X");
    EXPECT_TRUE(h_.Quarn.LowVideoMemory);
    EXPECT_EQ(h_.Quarn.CurrentSection, &main);
    // All eight lines of the file are counted, including those that make no command.
    EXPECT_EQ(h_.Quarn.LinesConsumed, 8);
}

TEST_F(LoaderTest, EngineLineCreatesTheEngineOnceAndShowsTheStartupText) {
    Load("CREATEENGINE(USESOFTWARE, 800, 600, \"My Show\", , NOFLIP, CAPTURE)\n"
         "CREATEENGINE(USED3D, 1024, 768, Other, , FLIP, NOCAPTURE)\n");
    // Only the first CREATEENGINE line creates an engine; the second is ignored, and the startup
    // text is shown once.
    ASSERT_EQ(h_.Engines.Settings.size(), 1u);
    const EngineSettings& s = h_.Engines.Settings[0];
    EXPECT_FALSE(s.UseDirect3D);
    EXPECT_EQ(s.Width, 800);
    EXPECT_EQ(s.Height, 600);
    EXPECT_EQ(s.Caption, "My Show");
    EXPECT_EQ(s.FontPackage, "");
    EXPECT_FALSE(s.PageFlip);
    EXPECT_TRUE(s.Capture);
    EXPECT_FALSE(h_.Quarn.UseDirect3D);
    EXPECT_EQ(h_.Engine().StartupTexts, 1);
}

// The caption names the window, the recorded frames and the failure report: quotes only keep its
// case and blanks, they are not part of it.
TEST_F(LoaderTest, EngineCaptionDropsItsSurroundingQuotes) {
    // Quoted captions keep their case and inner blanks but lose the quotes. An unquoted one is
    // upper-cased like other parameters, and two quotes give an empty caption.
    const std::pair<const char*, const char*> cases[] = {
        {"\"My Show\"", "My Show"},
        {" \"Bemutat\xF3, 2\" ", "Bemutat\xF3, 2"},
        {"\"\"", ""},
        {"Show", "SHOW"},
    };
    for (const auto& [param, caption] : cases) {
        ScriptHarness h;
        dir_.Write("main.qrn", std::string("CREATEENGINE(USESOFTWARE,64,48,") + param + ",,NOFLIP,NOCAPTURE)\n");
        TZQLoader(h.Quarn).LoadScriptFile("main.qrn");
        ASSERT_EQ(h.Engines.Settings.size(), 1u) << param;
        EXPECT_EQ(h.Engines.Settings[0].Caption, caption) << param;
    }
}

TEST_F(LoaderTest, EngineThatFailsToStartIsFatal) {
    h_.Engines.FailWith = "no display";
    EXPECT_EQ(Check("CREATEENGINE(USESOFTWARE,640,480,Q,,NOFLIP,NOCAPTURE)\n"), "Inicializálás hiba: no display");
}

TEST_F(LoaderTest, IncludedFilesCountTheirOwnLinesAndReturnToTheMainSection) {
    dir_.Write("Inc.qrn", "[INC]\n// comment\nSETVALUE(A,2)\n");
    // The include keyword is matched in either case, the file is found though it is written as
    // Inc.qrn, and the words after the name are ignored.
    Load("CREATEVAR(A)\n$i inc.qrn trailing words\nSETVALUE(A,1)\n[S]\n");
    ASSERT_TRUE(Section("INC"));
    EXPECT_EQ(Section("INC")->Commands.size(), 1u);
    // CREATEVAR makes no command, and the included [INC] section ends with its file, so the main
    // section holds only SETVALUE(A,1).
    EXPECT_EQ(h_.Quarn.MainSection().Commands.size(), 1u);
    // Only the main file's four lines are counted, not the included ones.
    EXPECT_EQ(h_.Quarn.LinesConsumed, 4);

    dir_.Write("bad.qrn", "\n\nFOO\n");
    EXPECT_EQ(Check("CREATEVAR(B)\n\n$I BAD.QRN\n"), "Ismeretlen parancs: FOO Sor:3");
}

TEST_F(LoaderTest, CircularInclusionIsRefused) {
    dir_.Write("a.qrn", "NOTHING\n$I b.qrn\n");
    dir_.Write("b.qrn", "$I A.QRN\n");
    // The cycle is caught when b.qrn includes A.QRN again, and the message gives that upper-cased
    // name at b.qrn's first line.
    EXPECT_EQ(Check("$I a.qrn\n"), "Körkörös beillesztés: A.QRN Sor:1");
}

TEST_F(LoaderTest, MissingIncludeEscapesAsAnException) {
    dir_.Write("main.qrn", "NOTHING\n$I nothere.qrn\n");
    // A missing include is not turned into a fatal script message, and its exception leaves Run.
    EXPECT_THROW(h_.Quarn.Run({"main.qrn", {}, {}}, true), std::runtime_error);
}

TEST_F(LoaderTest, Utf8AndWindows1250ScriptsGiveTheSameBytes) {
    struct Case {
        const char* bytes;
        const char* section;  // Windows-1250
    };
    // A byte-order mark or valid UTF-8 is converted to Windows-1250, and other bytes are taken as
    // Windows-1250 already. Characters outside Windows-1250 become '?', and accented letters are
    // upper-cased too.
    const Case cases[] = {
        {"\xEF\xBB\xBF[árvíztűrő]\n", "\xE1RV\xEDZT\xFBR\xF5"},  // byte-order mark
        {"[ÁRVÍZ]\n", "\xC1RV\xCDZ"},                           // valid UTF-8 without a mark
        {"[\xC1RV\xCDZ]\n", "\xC1RV\xCDZ"},                     // Windows-1250 as it is
        {"[жx]\n", "?X"},                                      // not in Windows-1250
    };
    for (const auto& c : cases) {
        ScriptHarness h;
        dir_.Write("enc.qrn", c.bytes);
        TZQLoader(h.Quarn).LoadScriptFile("enc.qrn");
        ASSERT_EQ(h.Quarn.Sections.size(), 2u) << c.bytes;
        EXPECT_EQ(h.Quarn.Sections[1]->Name, c.section) << c.bytes;
    }
    // Names from the script are shown in UTF-8.
    EXPECT_EQ(Check("[\xC1RV\xCDZ]\r\n[\xC1RV\xCDZ]\r\n"), "Ez a szekció név már létezik: ÁRVÍZ Sor:2");
}

TEST(LineSplitTest, FilesAndPackagesEndLinesDifferently) {
    using Lines = std::vector<std::string>;
    // LF, CRLF and a lone CR each end a line. A final line ending adds no empty line, but a blank
    // line in the middle is kept.
    EXPECT_EQ(SplitTextLines("a\r\nb\nc\rd"), (Lines{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitTextLines("a\n\nb\n"), (Lines{"a", "", "b"}));
    // A packaged script with a carriage return anywhere ends lines at CR only, its bytes as stored;
    // one without any is read as a script file is, UTF-8 converted.
    struct Case {
        const char* data;
        Lines lines;
    } const cases[] = {
        {"a\r\nb\rc", {"a", "b", "c"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\nb\r\nc\n", {"a\nb", "c\n"}},
        {"\xC3\xA1\r\n", {"\xC3\xA1"}},  // UTF-8 bytes kept as they are
        {"a\nb\nc\n", {"a", "b", "c"}},
        {"\xEF\xBB\xBF\xC3\x81g\n\xC5\x91\n", {"\xC1g", "\xF5"}},  // UTF-8 "Ág", "ő" into Windows-1250
        {"\xC1g\n", {"\xC1g"}},                            // Windows-1250 as it is
        {"", {}},
    };
    // In CR mode an LF right after a CR goes with it, while any other LF stays inside the line, as
    // in "a\nb". An empty package yields no lines.
    for (const auto& c : cases) EXPECT_EQ(SplitPackagedLines(c.data), c.lines) << c.data;
}

}  // namespace
}  // namespace quarn::test
