// --watch's reload on the hand-driven engine: the script is rewritten while it plays and the watch
// reports it, as the folder watch would. Each case plays a first text, then its edits at the frames
// given, and checks what plays after them: the variables with their values, the section that is
// current, the messages shown, and how often the frame loop had to start.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pack/PackageWriter.h"
#include "platform/FileWatch.h"
#include "script/PartReload.h"
#include "script/ScriptFixture.h"
#include "support/Files.h"

namespace quarn::test {
namespace {

// Asked once a frame: on the frames the test gave, rewrites the script first and reports it.
class EditingWatch final : public FolderWatch {
public:
    using OnFrame = std::function<std::vector<std::string>(int frame)>;
    explicit EditingWatch(OnFrame onFrame) : onFrame_(std::move(onFrame)) {}
    bool Add(const std::string&) override { return true; }
    std::vector<std::string> Changes() override { return onFrame_(++frame_); }

private:
    OnFrame onFrame_;
    int frame_ = 0;
};

std::string Variables(const TQuarn& q) {
    std::string out;
    for (const TZQVariable& v : q.Variables) out += (out.empty() ? "" : " ") + v.Name + "=" + v.Value;
    return out;
}

const std::string kEngine = "CREATEENGINE(USESOFTWARE,640,480,Show,,NOFLIP,NOCAPTURE)\n";

TEST(Reload, TheChangedTextPlaysOnlyWhenItLoadsWhole) {
    const struct {
        const char* Name;
        std::string First;
        std::map<int, std::string> Edits;  // frame -> the script's new text
        std::string Variables;             // after play
        std::string Section;               // current on the last frame
        std::vector<std::string> Shown;
        int Loops;  // frame loops started: one, and one after each reload
    } cases[] = {
        {"a kept variable keeps its value, a new one is made, a dropped one goes",
         "CREATEVAR(N)\nCREATEVAR(GONE)\nSETVALUE(N,ONE)\nWAIT(100000)\n",
         {{5, "CREATEVAR(N)\nCREATEVAR(M)\nSETVALUE(M,TWO)\nWAIT(100000)\n"}},
         "N=ONE M=TWO", "<Main Section>", {}, 2},
        {"play starts again at the start of the current section, with nothing to return to",
         "CREATEVAR(LOG)\nCALL(S)\n[S]\nSETVALUE(LOG,S1)\nWAIT(100000)\n",
         {{5, "CREATEVAR(LOG)\nCREATEVAR(MAIN)\nSETVALUE(MAIN,PLAYED)\nCALL(S)\n[S]\nSETVALUE(LOG,S2)\nRETURN\n"}},
         "LOG=S2 MAIN=", "S", {"Visszatérés (Return) hívás nélkül."}, 2},
        {"the main section when the current one is gone",
         "CREATEVAR(LOG)\nCALL(S)\n[S]\nSETVALUE(LOG,S1)\nWAIT(100000)\n",
         {{5, "CREATEVAR(LOG)\nSETVALUE(LOG,MAIN2)\nWAIT(100000)\n"}},
         "LOG=MAIN2", "<Main Section>", {}, 2},
        {"a text that does not load leaves nothing; the played version goes on; a fixed one plays",
         "CREATEVAR(A)\nSETVALUE(A,1)\nCALL(S)\n[S]\nWAIT(100000)\n",
         {{5, "CREATEVAR(A)\nCREATEVAR(NEW)\nCALL(S)\n[S]\nBOGUS\n"},
          {10, "CREATEVAR(A)\nCREATEVAR(FIXED)\nCALL(T)\n[T]\nWAIT(100000)\n"}},
         "A=1 FIXED=", "T", {"Ismeretlen parancs: BOGUS Sor:5"}, 3},
        {"a missing included file is a fault like any other",
         "CREATEVAR(A)\nSETVALUE(A,1)\nWAIT(100000)\n",
         {{5, "CREATEVAR(A)\n$I missing.qrn\n"}},
         "A=1", "<Main Section>", {"Cannot open file missing.qrn"}, 2},
        {"a changed engine line asks for a restart, and the played version goes on",
         kEngine + "CREATEVAR(A)\nSETVALUE(A,1)\nWAIT(100000)\n",
         {{5, "CREATEENGINE(USESOFTWARE,800,600,Show,,NOFLIP,NOCAPTURE)\nCREATEVAR(B)\nWAIT(100000)\n"}},
         "A=1", "<Main Section>", {kEngineLineChanged}, 2},
        {"an engine line added to a script without one changes the engine too",
         "CREATEVAR(A)\nWAIT(100000)\n",
         {{5, kEngine + "CREATEVAR(A)\nCREATEVAR(B)\nWAIT(100000)\n"}},
         "A=", "<Main Section>", {kEngineLineChanged}, 2},
        {"the same engine line reloads",
         kEngine + "CREATEVAR(A)\nWAIT(100000)\n",
         {{5, kEngine + "CREATEVAR(A)\nCREATEVAR(B)\nWAIT(100000)\n"}},
         "A= B=", "<Main Section>", {}, 2},
        {"a later part is loaded again from its own start, whatever the engine line",
         kEngine + "CREATEVAR(P1)\nWAIT(0)\nENDPART\nCREATEVAR(P2)\nSETVALUE(P2,X)\nWAIT(100000)\n",
         {{8, "CREATEENGINE(USED3D,320,200,Other,,NOFLIP,NOCAPTURE)\nCREATEVAR(P1)\nWAIT(0)\nENDPART\n"
              "CREATEVAR(P2)\nCREATEVAR(P2B)\nSETVALUE(P2B,Y)\nWAIT(100000)\n"}},
         "P1= P2=X P2B=Y", "<Main Section>", {}, 3},
        {"a burst of changes is one reload",
         "CREATEVAR(A)\nWAIT(100000)\n",
         {{5, "CREATEVAR(A)\nCREATEVAR(B)\nWAIT(100000)\n"}, {6, "CREATEVAR(A)\nCREATEVAR(C)\nWAIT(100000)\n"}},
         "A= C=", "<Main Section>", {}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        WriteText("show.qrn", c.First);
        const std::string script = std::filesystem::absolute("show.qrn").lexically_normal().string();
        ScriptHarness h;
        std::string section;
        h.Quarn.Watch = std::make_unique<ScriptWatch>(
            std::make_unique<EditingWatch>([&](int frame) -> std::vector<std::string> {
                section = h.Quarn.CurrentSection->Name;
                const auto edit = c.Edits.find(frame);
                if (edit == c.Edits.end()) return {};
                WriteText("show.qrn", edit->second);
                return {script};
            }),
            /*quietMs=*/50);
        h.Quarn.Run({"show.qrn", {}, {}});
        EXPECT_EQ(Variables(h.Quarn), c.Variables);
        EXPECT_EQ(section, c.Section);
        EXPECT_EQ(h.Texts(), c.Shown);
        EXPECT_EQ(h.Engine().Loops, c.Loops);
        EXPECT_EQ(h.Engines.Settings.size(), 1u);  // one engine for the whole run
    }
}

// The files play reads are followed in their folders: the script, its included files and the
// packages it names; another file of those folders starts no reload.
TEST(Reload, TheFilesPlayReadsAreFollowed) {
    const std::string script = "$I inc/part.qrn\nWAIT(100000)\n[NEVER]\nLOADBACKGROUND(show.vtr,sky.bmp)\n";
    const struct {
        const char* Changed;
        int Loops;
    } cases[] = {
        {"show.qrn", 2}, {"inc/part.qrn", 2}, {"show.vtr", 2}, {"show.qrn.swp", 1}, {"inc/other.qrn", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Changed);
        TempDir dir;
        WriteText("show.qrn", script);
        std::filesystem::create_directory("inc");
        WriteText("inc/part.qrn", "CREATEVAR(A)\n");
        const std::string changed = std::filesystem::absolute(c.Changed).lexically_normal().string();
        ScriptHarness h;
        h.Quarn.Watch = std::make_unique<ScriptWatch>(
            std::make_unique<EditingWatch>([&](int frame) -> std::vector<std::string> {
                if (frame == 5) return {changed};
                return {};
            }),
            0);
        h.Quarn.Run({"show.qrn", {}, {}});
        EXPECT_EQ(h.Engine().Loops, c.Loops);
        EXPECT_TRUE(h.Texts().empty());
    }
}

// The packaged script: the package is followed, and the script is read from it whole again; a
// broken one leaves the played version.
TEST(Reload, APackagedScriptIsReadAgainFromItsPackage) {
    auto pack = [](const std::string& text) {
        PackageWriter writer;
        TVTResourceHeader header;
        SetEntryName(header, "show.qrn");
        header.Kind = 4;
        writer.Add(header, std::vector<uint8_t>(text.begin(), text.end()), false);
        ASSERT_TRUE(writer.Write("show.vtr.new"));
        std::filesystem::rename("show.vtr.new", "show.vtr");
    };
    TempDir dir;
    pack(kEngine + "CREATEVAR(A)\nSETVALUE(A,1)\nWAIT(100000)\n");
    const std::string package = std::filesystem::absolute("show.vtr").lexically_normal().string();
    ScriptHarness h;
    h.Quarn.Watch = std::make_unique<ScriptWatch>(
        std::make_unique<EditingWatch>([&](int frame) -> std::vector<std::string> {
            if (frame == 5) pack(kEngine + "CREATEVAR(A)\nBOGUS\n");
            if (frame == 10) pack(kEngine + "CREATEVAR(A)\nCREATEVAR(B)\nSETVALUE(B,2)\nWAIT(100000)\n");
            return frame == 5 || frame == 10 ? std::vector<std::string>{package} : std::vector<std::string>{};
        }),
        0);
    h.Quarn.Run({{}, "show.vtr", "show.qrn"});
    EXPECT_EQ(Variables(h.Quarn), "A=1 B=2");
    EXPECT_EQ(h.Texts(), std::vector<std::string>{"Ismeretlen parancs: BOGUS Sor:3"});
    EXPECT_EQ(h.Engine().Loops, 3);
}

}  // namespace
}  // namespace quarn::test
