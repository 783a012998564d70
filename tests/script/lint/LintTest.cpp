// The script linter on small fixture scripts: each fault it reports, where and how grave, and no
// finding on a script that uses everything rightly.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "pack/PackageWriter.h"
#include "script/lint/Linter.h"
#include "soft3d/Mesh.h"
#include "support/Files.h"
#include "support/Pictures.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

class LintTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::WriteSolidBmp("good.bmp", 2, 2, {10, 20, 30});
        test::WriteSolidBmp("Twin.bmp", 2, 2, {10, 20, 30});
        test::WriteSolidBmp("twin.BMP", 2, 2, {10, 20, 30});
        dir_.Write("broken.bmp", "not a picture");
        dir_.Write("notes.txt", "A text file.");
        dir_.Write("chime.wav", "a wave is only looked for, not read");
        dir_.Write("noise.mp3", "not music");
        dir_.Write("noise.avi", "not a video");
        dir_.Write("fake.vtr", "not a package");
        // A 1 x 1 true-colour TGA with alpha, top row first.
        test::WriteBytes("glow.tga", {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 0x28, 10, 20, 30, 128});
        soft3d::TMeshData triangle;
        triangle.Vertices = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
        triangle.Faces = {{1, 2, 3}};
        const std::vector<uint8_t> mesh = soft3d::EncodeMesh(triangle);
        test::WriteBytes("tri.3d", mesh);
        dir_.Write("broken.3d", "\x05");
        const std::vector<uint8_t> picture = test::ReadBytes("good.bmp");
        WritePackage("p.vtr", {{"pic.bmp", 1, picture},
                               {"broken.bmp", 1, Bytes("not a picture")},
                               {"tri.3d", 4, mesh},
                               {"Dup.bmp", 1, picture},
                               {"DUP.BMP", 1, picture}});
        WritePackage("fonts.vtr", {{"arial18", 4, picture}});
    }

    struct Entry {
        std::string Name;
        uint8_t Kind;
        std::vector<uint8_t> Data;
    };
    static void WritePackage(const std::string& name, const std::vector<Entry>& entries) {
        PackageWriter writer;
        for (const Entry& e : entries) {
            TVTResourceHeader header;
            SetEntryName(header, e.Name);
            header.Kind = e.Kind;
            writer.Add(header, e.Data, /*compress=*/true);
        }
        ASSERT_TRUE(writer.Write(name));
    }

    // The findings on main.qrn holding script, as the player prints them.
    std::string Lint(const std::string& script) {
        dir_.Write("main.qrn", script);
        return LintScript("main.qrn").Text();
    }

    struct Case {
        std::string Script;
        std::vector<std::string> Findings;
    };
    // Each expected line must begin the finding printed in its place; the reasons that the
    // decoders add after a name are left out of the tables.
    void Expect(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            const std::string printed = Lint(c.Script);
            std::vector<std::string> lines;
            std::istringstream in(printed);
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            ASSERT_EQ(lines.size(), c.Findings.size()) << c.Script << "\n" << printed;
            for (size_t i = 0; i < lines.size(); ++i)
                EXPECT_EQ(lines[i].substr(0, c.Findings[i].size()), c.Findings[i]) << c.Script << "\n" << printed;
        }
    }

    test::TempDir dir_;
};

TEST_F(LintTest, AScriptThatUsesEverythingRightlyHasNoFinding) {
    const char* script =
        "CREATEENGINE(USESOFTWARE,640,480,Q,,NOFLIP,NOCAPTURE)\n"
        "CREATEVAR(V)\n"
        "CREATEBACKGROUND(,good.bmp)\n"
        "CREATEIMAGE(IMG,p.vtr,pic.bmp,0,0,SPRITE,INVISIBLE,MUSTCLEAR)\n"
        "CREATEIMAGE(FILE,,good.bmp,0,0,SPRITE,VISIBLE,MUSTCLEAR)\n"
        "CREATEBUTTON(B,p.vtr,pic.bmp,,PIC.BMP,0,0,255,INVISIBLE,ENABLED,MENU)\n"
        "CREATETEXT(T,notes.txt,0,0,100,20,ARIAL14)\n"
        "CREATETEXT(Q,\"A quoted text, with a comma\",0,0,100,20,ARIAL14)\n"
        "CREATESOUND(S,chime.wav,FALSE,NOLOOPED)\n"
        "CREATE3DOBJ(O,p.vtr,tri.3d,pic.bmp,,WIRED,SPHERE,0,0,1,TRUE,INVISIBLE)\n"
        "CREATE3DOBJ(O2,,tri.3d,good.bmp,,WIRED,SPHERE,0,0,1.5,TRUE,VISIBLE)\n"
        "SETVALUE(V,1)\n"
        "SHOWIMAGE(IMG)\n"  // a flag left out is true
        "SETBUTTON(B,ENABLED,VISIBLE,FALSE)\n"
        "SHOW3DOBJ(O,,,,,,VISIBLE)\n"
        "PLAYSOUND(S)\n"
        "WAITFOR(S)\n"
        "ZOOM3D(FILE,300,100)\n"
        "$I part.qrn\n"
        "[MENU]\n"
        "IFCALL(V,>=,1,SUB)\n"
        "LOADBACKGROUND(p.vtr,pic.bmp)\n"
        "RETURN\n"
        "[SUB]\n"
        "CREATEBUTTON(BACK,,good.bmp,,,0,0,255,VISIBLE,ENABLED, return )\n"
        "JUMP(INCLUDED)\n";
    dir_.Write("part.qrn", "[INCLUDED]\nREPEATEDCALL(SUB,2)\n");
    EXPECT_EQ(Lint(script), "");
}

TEST_F(LintTest, LoadFaultsAreErrorsAndReadingGoesOn) {
    std::filesystem::create_directory("folder.qrn");
    Expect({
                    {"FOO\n[MENU\nCREATEVAR(A\nBAR(1)\nCREATEVAR(B)\nSETVALUE(B,1)\n",
                     {"main.qrn:1: error: Ismeretlen parancs: FOO", "main.qrn:2: error: Hibás szekciófej.",
                      "main.qrn:3: error: Paraméter hiba.", "main.qrn:4: error: Ismeretlen parancs: BAR"}},
                    {"NOTHING\n$I gone.qrn\nQUIT\n", {"main.qrn:2: error: Cannot open file gone.qrn"}},
                    {"NOTHING\n$I folder.qrn\nQUIT\n", {"main.qrn:2: error: Cannot open file folder.qrn"}},
                    // The 2D engine does not start on such a display.
                    {"CREATEENGINE(USESOFTWARE,0,480,Q,,NOFLIP,NOCAPTURE)\n",
                     {"main.qrn:1: error: SetDisplayMode: The display cannot be 0 x 480 pixels."}},
                    {"$I main.qrn\n", {"main.qrn:1: error: Körkörös beillesztés: main.qrn"}},
                    {"CALL(A)\n[A]\n[A]\n", {"main.qrn:3: error: Ez a szekció név már létezik: A"}},
                    {"CREATEIMAGE(I,,good.bmp,0,0,SPRITE,VISIBLE)\nSHOWIMAGE(I)\n",
                     {"main.qrn:1: error: Hibás logikai paraméter.", "main.qrn:2: error: Érvénytelen kontrolnév: I"}},
    });
}

TEST_F(LintTest, AScriptThatIsNotThereIsAnError) {
    EXPECT_EQ(LintScript("gone.qrn").Text(), "gone.qrn:0: error: gone.qrn script nem található. (script not found)\n");
}

TEST_F(LintTest, SectionsThatDoNotExistOrAreNeverReached) {
    Expect({
            {"CREATEVAR(V)\nSETVALUE(V,1)\nCALL(A)\nJUMP(B)\nREPEATEDCALL(C,2)\nIFCALL(V,=,1,D)\nIFJUMP(V,=,1,E)\n"
             "CREATEBUTTON(BT,,good.bmp,,,0,0,255,VISIBLE,ENABLED,F)\nCALL()\n[ G]\nRETURN\nCALL(G)\n",
             {"main.qrn:3: error: Nem létező szekció: A", "main.qrn:4: error: Nem létező szekció: B",
              "main.qrn:5: error: Nem létező szekció: C", "main.qrn:6: error: Nem létező szekció: D",
              "main.qrn:7: error: Nem létező szekció: E", "main.qrn:8: error: Nem létező szekció: F",
              "main.qrn:9: error: Nem létező szekció: ", "main.qrn:10: warning: section never reached:  G",
              "main.qrn:12: error: Nem létező szekció: G"}},
            // Only what the main section, the sections it enters and their buttons lead to is reached.
            {"CALL(A)\n[A]\nCREATEBUTTON(BT,,good.bmp,,,0,0,255,VISIBLE,ENABLED,D)\nRETURN\n[B]\nCALL(C)\n[C]\nRETURN\n"
             "[D]\nRETURN\n",
             {"main.qrn:5: warning: section never reached: B", "main.qrn:7: warning: section never reached: C"}},
            // Names are Windows-1250 in the script and UTF-8 in the findings.
            {"CALL(\xC1G)\n[\xE1g]\n", {"main.qrn:1: error: Nem létező szekció: \xC3\x81G",
                                        "main.qrn:2: warning: section never reached: \xC3\xA1G"}},
            // Each part has sections of its own.
            {"CALL(LATER)\nENDPART\n[LATER]\nRETURN\n",
             {"main.qrn:1: error: Nem létező szekció: LATER", "main.qrn:3: warning: section never reached: LATER"}},
    });
}

TEST_F(LintTest, VariablesAndConditions) {
    Expect({
                    {"CREATEVAR(A)\nCREATEVAR(B)\nSETVALUE(C,1)\nIFSETVALUE(B,=,1,D,2)\n",
                     {"main.qrn:1: warning: variable never used: A", "main.qrn:3: warning: Változó nem létezik: C",
                      "main.qrn:4: warning: Változó nem létezik: D"}},
                    {"CREATEVAR(A)\nIFSETVALUE(A,=<,1,A,2)\n", {"main.qrn:2: warning: Érvénytelen operátor: =<"}},
                    // A variable lives on into later parts, but does not exist before its part.
                    {"SETVALUE(A,1)\nCREATEVAR(B)\nENDPART\nCREATEVAR(A)\nSETVALUE(A,2)\nSETVALUE(B,2)\n",
                     {"main.qrn:1: warning: Változó nem létezik: A"}},
    });
}

TEST_F(LintTest, ControlsOfTheWrongKindNeverShownOrWaitedForEndlessly) {
    Expect({
            {"CREATEIMAGE(I,,good.bmp,0,0,SPRITE,VISIBLE,MUSTCLEAR)\nCREATESOUND(S,chime.wav,FALSE,FALSE)\n"
             "MOVEBUTTON(I,0,0,10)\nPLAYANIM(S)\nSHOW3DOBJ(I,1,1,0,0,0)\nZOOM3D(S,100,10)\nWAITFOR(I)\nFREE(S)\n",
             {"main.qrn:3: warning: MOVEBUTTON acts on a button, but I is an image",
              "main.qrn:4: warning: PLAYANIM acts on an animation, but S is a sound",
              "main.qrn:5: warning: SHOW3DOBJ acts on a 3D object, but I is an image"}},
            {"CREATEIMAGE(HIDDEN,,good.bmp,0,0,SPRITE,INVISIBLE,MUSTCLEAR)\n"
             "CREATEIMAGE(STAYS,,good.bmp,0,0,SPRITE,FALSE,MUSTCLEAR)\nSETIMAGEPOS(STAYS,5,5,INVISIBLE)\n"
             "CREATEBUTTON(FADES,,good.bmp,,,0,0,0,INVISIBLE,ENABLED,RETURN)\nBUTTONALPHA(FADES,255,100)\n"
             "CREATEBUTTON(OFF,,good.bmp,,,0,0,255,INVISIBLE,ENABLED,RETURN)\nSETBUTTON(OFF,ENABLED,OFF,OFF)\n"
             "CREATE3DOBJ(O,,tri.3d,,,WIRED,SPHERE,0,0,1,TRUE,INVISIBLE)\n"
             "CREATEANIM(STILL,noise.avi,0,0,0,0,FALSE,FALSE)\nCREATETEXT(T,\"shown from the start\",0,0,9,9,ARIAL14)\n",
             {"main.qrn:1: warning: control never shown: HIDDEN", "main.qrn:2: warning: control never shown: STAYS",
              "main.qrn:6: warning: control never shown: OFF", "main.qrn:8: warning: control never shown: O",
              "main.qrn:9: warning: control never shown: STILL", "main.qrn:9: warning: video cannot be read: NOISE.AVI"}},
            {"CREATESOUND(S,chime.wav,FALSE,LOOPED)\nCREATEANIM(V,noise.avi,0,0,0,0,FALSE,LOOPED)\nPLAYANIM(V)\n"
             "PLAYSOUND(S)\nWAITFOR(S)\nWAITFOR(V)\n",
             {"main.qrn:2: warning: video cannot be read: NOISE.AVI",
              "main.qrn:5: warning: WAITFOR on a looped sound never ends: S",
              "main.qrn:6: warning: WAITFOR on a looped animation never ends: V"}},
    });
}

TEST_F(LintTest, CreationLinesTheAcceleratedEngineRefuses) {
    Expect({
            // Images and sounds pass; an image's picture is the file of its name, whatever package
            // the line names.
            {"CREATEENGINE(USED3D,640,480,Q,,NOFLIP,NOCAPTURE)\nCREATEIMAGE(I,p.vtr,good.bmp,0,0,SPRITE,VISIBLE,MUSTCLEAR)\n"
             "CREATESOUND(S,noise.mp3,FALSE,FALSE)\nCREATEBACKGROUND(,gone.bmp)\n"
             "CREATEBUTTON(B,,gone.bmp,,,0,0,255,INVISIBLE,ENABLED,NOWHERE)\nCREATETEXT(T,\"x\",0,0,9,9,ARIAL14)\n"
             "CREATEANIM(V,gone.avi,0,0,0,0,FALSE,FALSE)\nCREATE3DOBJ(O,,gone.3d,,,WIRED,SPHERE,0,0,1,TRUE,VISIBLE)\n"
             "MOVEBUTTON(B,0,0,10)\nCREATEIMAGE(J,p.vtr,pic.bmp,0,0,SPRITE,VISIBLE,MUSTCLEAR)\n",
             {"main.qrn:3: error: music cannot be read: NOISE.MP3",
              "main.qrn:4: error: Control kind not available on this engine: CREATEBACKGROUND",
              "main.qrn:5: error: Control kind not available on this engine: CREATEBUTTON",
              "main.qrn:6: error: Control kind not available on this engine: CREATETEXT",
              "main.qrn:7: error: Control kind not available on this engine: CREATEANIM",
              "main.qrn:8: error: Control kind not available on this engine: CREATE3DOBJ",
              "main.qrn:10: warning: picture not found: PIC.BMP"}},
            // It reads PNG and TGA pictures by their contents; it has no wave player.
            {"CREATEENGINE(USED3D,640,480,Q,,NOFLIP,NOCAPTURE)\nCREATEIMAGE(G,,glow.tga,0,0,NOSPRITE,VISIBLE,FALSE)\n"
             "CREATEIMAGE(N,,notes.txt,0,0,NOSPRITE,VISIBLE,FALSE)\nCREATESOUND(S,chime.wav,FALSE,FALSE)\n",
             {"main.qrn:3: warning: picture cannot be read: NOTES.TXT: ",
              "main.qrn:4: warning: the accelerated engine has no wave player: S stays silent (CHIME.WAV)"}},
            // The engine is chosen by the first line that needs one: here the default 2D engine.
            {"CREATESOUND(S,chime.wav,FALSE,FALSE)\nCREATEENGINE(USED3D,640,480,Q,,NOFLIP,NOCAPTURE)\n"
             "CREATETEXT(T,\"x\",0,0,9,9,ARIAL14)\n",
             {}},
    });
}

TEST_F(LintTest, EffectsAndWaitsThatHangOrAreCutShort) {
    const std::string image = ",,good.bmp,0,0,SPRITE,VISIBLE,MUSTCLEAR)\n";
    Expect({
        // A duration left out reads as -1: about 49 days.
        {"CREATEIMAGE(I" + image + "MOVEIMAGE(I,5,5)\nWAITFOR(I)\nMOVEIMAGE(I,9,9,15OO)\nIMAGEALPHA(I,,-5)\nWAIT()\n"
         "CREATE3DOBJ(O,,tri.3d,,,WIRED,SPHERE,0,0,1,TRUE,VISIBLE)\nSHOW3DOBJ(O,1O,,,,,VISIBLE)\n",
         {"main.qrn:2: error: MOVEIMAGE has no duration: it reads as -1, that is 4294967295 ms (about 49 days), so "
          "it never ends",
          "main.qrn:4: warning: MOVEIMAGE's duration is not a number: 15OO (play shows \"Hibás egész szám effekt "
          "paraméter.\" and takes 0)",
          "main.qrn:5: warning: IMAGEALPHA has no alpha: it reads as -1",
          "main.qrn:5: error: IMAGEALPHA's duration -5 is 4294967291 ms (about 49 days), so it never ends",
          "main.qrn:6: error: WAIT has no time: it reads as -1, that is 4294967295 ms (about 49 days), so it never ends",
          "main.qrn:8: error: SHOW3DOBJ's x is not a number: 1O (play ends with a failure report)"}},
        // A called section draws only its own controls; the move before RETURN is never stepped.
        {"CREATEIMAGE(BALL,,good.bmp,-64,200,SPRITE,VISIBLE,MUSTCLEAR)\n"
         "CREATEBUTTON(GO,,good.bmp,,,40,400,255,VISIBLE,ENABLED,BOUNCE)\n"
         "[BOUNCE]\nMOVEIMAGE(BALL,500,200,1500)\nWAITFOR(BALL)\nMOVEIMAGE(BALL,-64,200,1500)\nRETURN\n",
         {"main.qrn:4: warning: BALL is not drawn while [BOUNCE] runs: it belongs to the main section, whose controls "
          "[BOUNCE] does not draw (SHOWCALLERCONTROLS at its start draws its callers' controls too)",
          "main.qrn:6: warning: MOVEIMAGE of BALL is cut short: the RETURN on line 7 leaves [BOUNCE] before it ends"}},
        {"CREATEIMAGE(BALL,,good.bmp,-64,200,SPRITE,VISIBLE,MUSTCLEAR)\n"
         "CREATEBUTTON(GO,,good.bmp,,,40,400,255,VISIBLE,ENABLED,BOUNCE)\n[BOUNCE]\nSHOWCALLERCONTROLS\n"
         "MOVEIMAGE(BALL,500,200,1500)\nWAITFOR(BALL)\nMOVEIMAGE(BALL,-64,200,1500)\nWAITFOR(BALL)\nRETURN\n",
         {}},
        // Callers' controls are drawn only as far as each section on the way draws its callers';
        // sounds are never drawn.
        {"CREATEIMAGE(I" + image + "CREATESOUND(S,chime.wav,FALSE,FALSE)\nCALL(A)\n[A]\nPLAYSOUND(S)\nCALL(B)\n"
         "[B]\nSHOWCALLERCONTROLS\nSHOWIMAGE(I,VISIBLE)\nRETURN\n",
         {"main.qrn:9: warning: I is not drawn while [B] runs: it belongs to the main section, whose controls [B] "
          "does not draw"}},
        // An effect left running by RETURN or JUMP keeps its control busy, and a WAITFOR on it then
        // waits for ever; one that a long enough wait lets end is not cut short.
        {"CREATEIMAGE(I" + image + "CALL(A)\nWAITFOR(I)\n[A]\nSHOWCALLERCONTROLS\nMOVEIMAGE(I,50,0,1000)\n"
         "WAIT(500)\nRETURN\n",
         {"main.qrn:3: warning: WAITFOR never ends: I stays busy, as [A] left its MOVEIMAGE (line 6) unfinished",
          "main.qrn:6: warning: MOVEIMAGE of I is cut short: the RETURN on line 8 leaves [A] before it ends"}},
        // Nothing has called the main section: its RETURN does not leave it.
        {"CREATEIMAGE(I" + image + "MOVEIMAGE(I,50,0,1000)\nRETURN\nWAITFOR(I)\n", {}},
        {"CREATETEXT(T,\"x\",0,0,9,9,ARIAL14)\nCREATE3DOBJ(O,,tri.3d,,,WIRED,SPHERE,0,0,1,TRUE,VISIBLE)\nJUMP(B)\n"
         "[B]\nSHOWCALLERCONTROLS\nMOVETEXT(T,5,5,300)\nROT3DOBJBETA(O,0,6000)\nWAIT(300)\nMOVETEXT(T,9,9,400)\n"
         "JUMP(C)\n[C]\nSHOWCALLERCONTROLS\nWAITFOR(T)\n",
         {"main.qrn:9: warning: MOVETEXT of T is cut short: the JUMP on line 10 leaves [B] before it ends",
          "main.qrn:13: warning: WAITFOR never ends: T stays busy, as [B] left its MOVETEXT (line 9) unfinished"}},
        // A move to where the control stands never ends, unless the line says it is meant to.
        {"CREATEIMAGE(I,,good.bmp,10,20,SPRITE,VISIBLE,MUSTCLEAR)\n"
         "CREATEBUTTON(B,,good.bmp,,,30,40,255,VISIBLE,ENABLED,RETURN)\nCREATETEXT(T,\"x\",50,60,9,9,ARIAL14)\n"
         "CREATE3DOBJ(O,,tri.3d,,,WIRED,SPHERE,70,80,1,TRUE,VISIBLE)\nCREATEANIM(V,noise.avi,1,2,0,0,FALSE,FALSE)\n"
         "MOVEIMAGE(I,10,20,100)\nMOVEBUTTON(B,30,40,100)\nMOVETEXT(T,50,60,100) // Endless: waits for a click\n"
         "MOVE3DOBJ(O,70,80,100)\nZOOM3D(O,200,100)\nPLAYANIM(V)\nMOVEANIM(V,1,2,100)\n",
         {"main.qrn:5: warning: video cannot be read: NOISE.AVI",
          "main.qrn:6: warning: MOVEIMAGE to where I already stands (10,20) never ends: WAITFOR on it and later effects "
          "on it wait for ever (end the line with \"// endless\" when that is meant)",
          "main.qrn:7: warning: MOVEBUTTON to where B already stands (30,40) never ends: WAITFOR on it",
          "main.qrn:9: warning: MOVE3DOBJ to where O already stands (70,80) never ends (end the line",
          "main.qrn:10: warning: ZOOM3D to the zoom the main section's scene already has (200) never ends (end the",
          "main.qrn:12: warning: MOVEANIM to where V already stands (1,2) never ends: later effects on it never start"}},
        // Moves that take turns start where the one before ended; a place set while a move runs,
        // or by another section, is not known.
        {"CREATEIMAGE(I" + image + "MOVEIMAGE(I,10,0,100)\nMOVEIMAGE(I,10,0,100)\nCREATEIMAGE(J" + image +
             "MOVEIMAGE(J,5,0,100)\nSETIMAGEPOS(J,5,5,VISIBLE)\nMOVEIMAGE(J,5,5,100)\nSETIMAGEPOS(J,7,7,VISIBLE)\n"
             "WAITFOR(J)\nSETIMAGEPOS(J,7,7,VISIBLE)\nMOVEIMAGE(J,7,7,100)\nCALL(B)\nCALL(A)\n"
             "[A]\nCREATEIMAGE(K" + image + "MOVEIMAGE(K,0,0,100)\nWAITFOR(K)\nRETURN\n"
             "[B]\nSETIMAGEPOS(K,9,9,VISIBLE)\nRETURN\n",
         {"main.qrn:3: warning: MOVEIMAGE to where I already stands (10,0) never ends",
          "main.qrn:11: warning: MOVEIMAGE to where J already stands (7,7) never ends",
          "main.qrn:20: warning: K is not drawn while [B] runs: it belongs to [A], whose controls [B] does not draw"}},
        // A section that jumps to itself keeps its controls where they stand.
        {"CALL(A)\n[A]\nCREATETEXT(N,\"y\",5,5,9,9,ARIAL14)\nJUMP(A)\nMOVETEXT(N,5,5,1)\nWAITFOR(N)\n",
         {"main.qrn:5: warning: MOVETEXT to where N already stands (5,5) never ends"}},
    });
}

TEST_F(LintTest, FilesAndPackageEntries) {
    const std::string shown = ",0,0,SPRITE,VISIBLE,MUSTCLEAR)\n";
    const std::string object = ",,,WIRED,SPHERE,0,0,1,TRUE,VISIBLE)\n";
    std::vector<Case> cases = {
        {"CREATEIMAGE(I,,gone.bmp", {"main.qrn:1: warning: picture not found: GONE.BMP"}},
        {"CREATEIMAGE(I,p.vtr,gone.bmp", {"main.qrn:1: warning: picture not found in P.VTR: GONE.BMP"}},
        // Without its package a show loses every picture in it.
        {"CREATEIMAGE(I,gone.vtr,pic.bmp", {"main.qrn:1: error: package not found: GONE.VTR"}},
        {"CREATEIMAGE(I,fake.vtr,pic.bmp", {"main.qrn:1: error: not a package: FAKE.VTR"}},
        {"CREATEIMAGE(I,,broken.bmp", {"main.qrn:1: warning: picture cannot be read: BROKEN.BMP: [Picture] "}},
        {"CREATEIMAGE(I,p.vtr,broken.bmp", {"main.qrn:1: warning: picture cannot be read: BROKEN.BMP: [Picture] "}},
        {"CREATEIMAGE(I,,notes.txt", {"main.qrn:1: warning: picture is not a .BMP, .JPG or .SPR file: NOTES.TXT"}},
        {"CREATEIMAGE(I,,twin.bmp",
         {"main.qrn:1: warning: TWIN.BMP matches several files that differ only in case: Twin.bmp, twin.BMP"}},
        {"CREATEIMAGE(I,p.vtr,dup.bmp",
         {"main.qrn:1: warning: DUP.BMP matches several entries of P.VTR that differ only in case"}},
        {"CREATEIMAGE(I,,\"good.bmp\"",
         {"main.qrn:1: warning: picture not found: \"good.bmp\" (a quoted name keeps its quotes"}},
        // One finding for a name written twice on a line.
        {"CREATEBUTTON(B,,gone.bmp,gone.bmp,,0,0,255,VISIBLE,ENABLED,RETURN)\n",
         {"main.qrn:1: warning: picture not found: GONE.BMP"}},
        {"LOADBACKGROUND(p.vtr, gone.bmp)\n", {"main.qrn:1: warning: picture not found in P.VTR: GONE.BMP"}},
        {"CREATETEXT(T,gone.txt,0,0,9,9,ARIAL14)\n", {"main.qrn:1: error: text file not found: GONE.TXT"}},
        {"CREATEANIM(V,gone.avi,0,0,0,0,FALSE,FALSE)\nPLAYANIM(V)\n", {"main.qrn:1: warning: video not found: GONE.AVI"}},
        {"CREATESOUND(S,gone.wav,FALSE,FALSE)\n", {"main.qrn:1: warning: sound not found: GONE.WAV"}},
        {"CREATESOUND(S,gone.mp3,FALSE,FALSE)\n", {"main.qrn:1: warning: music not found: GONE.MP3"}},
        {"CREATESOUND(S,noise.mp3,FALSE,FALSE)\n", {"main.qrn:1: error: music cannot be read: NOISE.MP3: "}},
        {"CREATE3DOBJ(O,,gone.3d" + object, {"main.qrn:1: error: mesh not found: GONE.3D"}},
        {"CREATE3DOBJ(O,gone.vtr,tri.3d" + object, {"main.qrn:1: error: package not found: GONE.VTR"}},
        {"CREATE3DOBJ(O,p.vtr,gone.3d" + object, {"main.qrn:1: warning: mesh not found in P.VTR: GONE.3D"}},
        {"CREATE3DOBJ(O,,broken.3d" + object, {"main.qrn:1: warning: mesh cannot be read: BROKEN.3D: damaged mesh"}},
        {"CREATE3DOBJ(O,p.vtr,pic.bmp" + object, {"main.qrn:1: warning: mesh cannot be read: PIC.BMP: damaged mesh"}},
        {"CREATE3DOBJ(O,,tri.3d,gone.bmp,,WIRED,SPHERE,0,0,1,TRUE,VISIBLE)\n",
         {"main.qrn:1: warning: texture not found: GONE.BMP"}},
        {"CREATE3DOBJ(O,p.vtr,tri.3d,pic.bmp,gone.bmp,WIRED,SPHERE,0,0,1,TRUE,VISIBLE)\n",
         {"main.qrn:1: warning: texture not found in P.VTR: GONE.BMP"}},
        {"CREATEENGINE(USESOFTWARE,640,480,Q,gone.vtr,NOFLIP,NOCAPTURE)\n",
         {"main.qrn:1: warning: font package not found: GONE.VTR"}},
        // A font key the player does not know draws in the first font; a named font package must
        // hold the sheet of each font used (the missing package is told once, on its line).
        {"CREATETEXT(T,\"x\",0,0,9,9,ARIAL)\n",
         {"main.qrn:1: warning: font not known: ARIAL (the text is drawn in CURRIER12)"}},
        {"CREATEENGINE(USESOFTWARE,640,480,Q,p.vtr,NOFLIP,NOCAPTURE)\nCREATETEXT(T,\"x\",0,0,9,9,PATYRUS18)\n",
         {"main.qrn:2: warning: font not found in P.VTR: Papyrus18 (the text draws nothing)"}},
        {"CREATEENGINE(USESOFTWARE,640,480,Q,fonts.vtr,NOFLIP,NOCAPTURE)\nCREATETEXT(T,\"x\",0,0,9,9,ARIAL18)\n",
         {}},
        {"CREATEENGINE(USESOFTWARE,640,480,Q,gone.vtr,NOFLIP,NOCAPTURE)\nCREATETEXT(T,\"x\",0,0,9,9,ARIAL18)\n",
         {"main.qrn:1: warning: font package not found: GONE.VTR"}},
    };
    // A picture line takes its position and flags from here.
    for (Case& c : cases)
        if (c.Script.back() != '\n') c.Script += shown;
    Expect(cases);
}

TEST_F(LintTest, FindingsAreSortedByFileAndLineAndGivenAsJson) {
    dir_.Write("a.qrn", "NOTHING\nCALL(NOWHERE)\n");
    dir_.Write("main.qrn", "CREATEVAR(\"Q\\\")\n$I a.qrn\nFOO\n");
    const LintReport report = LintScript("main.qrn");
    EXPECT_TRUE(report.HasErrors());
    EXPECT_EQ(report.Text(),
              "a.qrn:2: error: Nem létező szekció: NOWHERE (no such section)\n"
              "main.qrn:1: warning: variable never used: \"Q\\\"\n"
              "main.qrn:3: error: Ismeretlen parancs: FOO (unknown command)\n");
    EXPECT_EQ(report.Json(),
              "[\n"
              " {\"file\": \"a.qrn\", \"line\": 2, \"severity\": \"error\", \"message\": \"Nem létező szekció: NOWHERE\", "
              "\"meaning\": \"no such section\"},\n"
              " {\"file\": \"main.qrn\", \"line\": 1, \"severity\": \"warning\", \"message\": \"variable never used: "
              "\\\"Q\\\\\\\"\"},\n"
              " {\"file\": \"main.qrn\", \"line\": 3, \"severity\": \"error\", \"message\": \"Ismeretlen parancs: FOO\", "
              "\"meaning\": \"unknown command\"}\n"
              "]\n");

    dir_.Write("main.qrn", "CREATEVAR(A)\n");
    const LintReport warnings = LintScript("main.qrn");
    EXPECT_FALSE(warnings.HasErrors());
    dir_.Write("main.qrn", "NOTHING\n");
    EXPECT_EQ(LintScript("main.qrn").Json(), "[]\n");
}

}  // namespace
}  // namespace quarn
