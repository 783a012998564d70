// Where each message came from: every path of the player that shows a message, played headless,
// and the place line under the message on standard error, naming the script's file and line,
// the section and the media file involved; messages that come from no line of the script have
// none.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/Files.h"
#include "support/Pictures.h"
#include "support/Player.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string k2D = "CREATEENGINE(USESOFTWARE,120,80,E,,NOFLIP,NOCAPTURE)\n";
// The same engine line with the accelerated engine, for the rows about its texture loading, its
// deferred loading under LOWVIDMEM and the control kinds it lacks.
const std::string kAccelerated = "CREATEENGINE(USED3D,120,80,E,,NOFLIP,NOCAPTURE)\n";

// Files that are not what their names say.
void WriteBrokenMedia() {
    // 3000 bytes of one repeated character under media names, so each loader finds its file and
    // then fails to read it.
    const std::string garbage(3000, '\x5A');
    // BAD.3D serves the damaged 3D object row; the other three serve the broken music, video and
    // sound rows.
    for (const char* name : {"BROKEN.MP3", "BROKEN.AVI", "BROKEN.WAV", "BAD.3D"}) test::WriteText(name, garbage);
    // A valid picture, so the button and effect rows fail for their own reasons and not while
    // loading it.
    test::WriteSolidBmp("BLUE.BMP", 10, 10, {0, 0, 255});
    test::WriteSolidBmp("OTHER.BMP", 10, 10, {0, 255, 0});
    // Packs only OTHER.BMP into PICS.VTR with the quarn-pack tool of the build, so the package
    // opens but asking it for BAL.BMP gives the resource-not-found message.
    const test::RunResult pack =
        test::RunProcess({(fs::path(QUARN_BUILD_DIR) / "quarn-pack").string(), "create", "PICS.VTR", "OTHER.BMP"});
    ASSERT_EQ(pack.ExitCode, 0) << pack.Err;
}

// One path to a message: the scripts written for it, the message expected on standard error, the
// place line expected under it, and an optional replay.
struct Row {
    const char* Path;
    std::string Script;         // show.qrn; empty: none
    std::string Message;        // the message's line; when it ends in "...", how it starts
    std::string Place;          // the line under it; empty: no place line at all
    // Written to input.txt and passed with --input; the button row moves the mouse onto the button
    // in frame 3, presses in frame 5 and releases in frame 7.
    const char* Input = nullptr;  // the --input replay
    const char* Script2 = nullptr;  // part.qrn, which show.qrn may include
};

// Splits at each newline; a trailing piece without one is kept, and a final newline adds no empty
// line, so "a\nb" and "a\nb\n" both give "a" and "b".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start))
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// An expected text ending in "..." matches any line starting with what comes before the dots, so
// "Sprite load texture from file error..." accepts any line beginning "Sprite load texture from
// file error"; "..." alone, being no longer than the dots, must match exactly.
bool MessageMatches(const std::string& line, const std::string& expected) {
    const std::string dots = "...";
    if (expected.size() > dots.size() && expected.compare(expected.size() - dots.size(), dots.size(), dots) == 0)
        return line.rfind(expected.substr(0, expected.size() - dots.size()), 0) == 0;
    return line == expected;
}

TEST(MessagePlacesProcess, EveryMessageOfPlaySaysWhereItCameFrom) {
    test::TempDir dir;
    WriteBrokenMedia();
    const std::vector<Row> rows = {
        {"section missing", k2D + "CALL(BOUNCE)\nQUIT\n[BOUNCE]\nWAIT(100)\nJUMP(BOUNSE)\n",
         "Üzenet: Nem létező szekció: BOUNSE", "  at show.qrn:6 in [BOUNCE]"},
        {"button to a missing section", k2D + "CREATEBUTTON(GO,,BLUE.BMP,BLUE.BMP,BLUE.BMP,10,10,255,VISIBLE,ENABLED,NOWHERE)\nWAIT(100000)\n",
         "Üzenet: Nem létező szekció: NOWHERE", "  at show.qrn:2 in the main section", "3 move 15 15\n5 down left\n7 up left\n"},
        {"bad effect parameter",
         k2D + "CREATEIMAGE(BALL,,BLUE.BMP,0,0,FALSE,TRUE,FALSE)\nCALL(BOUNCE)\nQUIT\n[BOUNCE]\nMOVEIMAGE(BALL,50,20,15OO)\nRETURN\n",
         "Üzenet: Hibás egész szám effekt paraméter.", "  at show.qrn:6 in [BOUNCE]"},
        {"no such variable", k2D + "SETVALUE(X,1)\nQUIT\n", "Üzenet: Változó nem létezik: X", "  at show.qrn:2 in the main section"},
        {"invalid operator", k2D + "CREATEVAR(A)\nIFJUMP(A,!,1,S)\nQUIT\n[S]\nQUIT\n", "Üzenet: Érvénytelen operátor: !",
         "  at show.qrn:3 in the main section"},
        {"return without a call", k2D + "RETURN\nQUIT\n", "Üzenet: Visszatérés (Return) hívás nélkül.",
         "  at show.qrn:2 in the main section"},
        {"picture file missing", k2D + "CREATEIMAGE(BALL,,NOPE.BMP,0,0,FALSE,TRUE,FALSE)\nQUIT\n",
         "[VT Sprite] Load error! File: NOPE.BMP", "  at show.qrn:2 in the main section, file NOPE.BMP"},
        {"resource missing from package", k2D + "[S]\nCREATEIMAGE(BALL,PICS.VTR,BAL.BMP,0,0,FALSE,TRUE,FALSE)\n",
         "BAL.BMP resource not found! (ReadByName, ReadByNumber)", "  at show.qrn:3 in [S], file PICS.VTR:BAL.BMP"},
        {"background missing in play", k2D + "WAIT(100)\nLOADBACKGROUND(,NOPE.BMP)\nQUIT\n",
         "[VT Sprite] Load error! File: NOPE.BMP", "  at show.qrn:3 in the main section, file NOPE.BMP"},
        {"broken music file", k2D + "CALL(BOUNCE)\n[BOUNCE]\nCREATESOUND(M,BROKEN.MP3,FALSE,FALSE)\n",
         "VT DShow: (DirectShow) Error during GraphBuilder.RenderFile.", "  at show.qrn:4 in [BOUNCE], file BROKEN.MP3"},
        {"broken video", k2D + "CREATEANIM(V,BROKEN.AVI,0,0,10,10,FALSE,FALSE)\nQUIT\n",
         "VT AnimPlay: [AnimPlay] Error during opening file: BROKEN.AVI...",
         "  at show.qrn:2 in the main section, file BROKEN.AVI"},
        {"broken sound", k2D + "CREATESOUND(W,BROKEN.WAV,FALSE,FALSE)\nQUIT\n", "[DirectSound] Wave is invalid!",
         "  at show.qrn:2 in the main section, file BROKEN.WAV"},
        {"damaged 3D object", k2D + "CREATE3DOBJ(O,,BAD.3D,,,WIRED,SPHERE,32,24,1,FALSE,VISIBLE)\nQUIT\n",
         "[VN 3D] Damaged mesh: BAD.3D", "  at show.qrn:2 in the main section, file BAD.3D"},
        {"missing 3D object", k2D + "CREATE3DOBJ(O,,NOWHERE.3D,,,WIRED,SPHERE,32,24,1,FALSE,VISIBLE)\nQUIT\n",
         "Quarn: Cannot open file NOWHERE.3D", "  at show.qrn:2 in the main section"},
        {"accelerated picture missing", kAccelerated + "CREATEIMAGE(M,,NOPE.BMP,0,0,FALSE,TRUE,FALSE)\nQUIT\n",
         "Sprite load texture from file error...", "  at show.qrn:2 in the main section, file NOPE.BMP"},
        // Put off until the image is first drawn, long after its line was loaded.
        {"accelerated picture loaded when drawn",
         kAccelerated + "LOWVIDMEM\nCREATEIMAGE(M,,NOPE.BMP,0,0,FALSE,TRUE,FALSE)\nWAIT(200)\nQUIT\n",
         "Sprite load texture from file error...", "  at show.qrn:3 in the main section, file NOPE.BMP"},
        {"control kind missing from the engine", kAccelerated + "CREATETEXT(T,hello,0,0,50,20,Arial)\n",
         "Üzenet: Control kind not available on this engine: CREATETEXT Sor:2", "  at show.qrn:2 in the main section"},
        {"load error in an included file", k2D + "$I part.qrn\nQUIT\n", "Üzenet: Ismeretlen parancs: FOO Sor:2",
         "  at part.qrn:2 in the main section", nullptr, "NOTHING\nFOO\n"},
        {"included file missing", k2D + "$I nothere.qrn\n", "Quarn: Cannot open file nothere.qrn",
         "  at show.qrn:2 in the main section"},
        {"engine that does not start", "CREATEENGINE(USED3D,320,0,Q,,NOFLIP,NOCAPTURE)\n", "Üzenet: Inicializálás hiba: ...",
         "  at show.qrn:1 in the main section"},
        // Before any line of the script: no place.
        {"script missing", "", "Üzenet: show.qrn script nem található.", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Path);
        // All rows share one directory, so the previous row's script is removed first; without
        // this the script-missing row would play an old show.qrn.
        fs::remove("show.qrn");
        if (!row.Script.empty()) test::WriteText("show.qrn", row.Script);
        if (row.Script2) test::WriteText("part.qrn", row.Script2);
        // Forty frames end scripts that would otherwise wait on, such as the button row's
        // WAIT(100000).
        std::vector<std::string> args = {"--headless", "--frames", "40"};
        if (row.Input) {
            test::WriteText("input.txt", row.Input);
            args.insert(args.end(), {"--input", "input.txt"});
        }
        args.push_back("show.qrn");
        // A longer limit than the default for runs that load broken media under either engine.
        const test::PlayerResult run = test::RunPlayer(args, {.Timeout = 60s});
        const std::vector<std::string> lines = Lines(run.Err);
        // Scans from the top for the first line that matches the row's message, skipping any
        // output before it.
        size_t at = 0;
        while (at < lines.size() && !MessageMatches(lines[at], row.Message)) ++at;
        // A message never written fails the row and shows the whole standard error.
        ASSERT_LT(at, lines.size()) << run.Err;
        // The line right after the message, or empty when the message is the last line.
        const std::string under = at + 1 < lines.size() ? lines[at + 1] : "";
        // With no place expected, only requires that the next line is not a place line, since
        // other output may follow the message.
        if (row.Place.empty())
            EXPECT_NE(under.rfind("  at ", 0), 0u) << run.Err;
        else
            EXPECT_EQ(under, row.Place) << run.Err;
    }
}

}  // namespace
}  // namespace quarn
