// Runs the built player as a process on fixture scripts and checks exit codes and messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pack/PackageWriter.h"
#include "platform/Spawn.h"
#include "support/Pictures.h"
#include "support/Player.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;

class PlayerProcessTest : public ::testing::Test {
protected:
    // Runs program (the player, or a link to it) in the test's folder with the arguments of a
    // command line (split at blanks); a run that hangs is ended after a minute with ExitCode -1.
    test::PlayerResult Run(const std::string& args, const fs::path& program = test::PlayerPath()) {
        return test::RunPlayer(SplitCommandLine(args), {.WorkDir = dir_.Path}, program);
    }

    // A package holding raw entries (name, data).
    void WritePackage(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries) {
        PackageWriter writer;
        for (const auto& [entry, data] : entries) {
            TVTResourceHeader header;
            SetEntryName(header, entry);
            header.Kind = 4;
            writer.Add(header, std::vector<uint8_t>(data.begin(), data.end()), /*compress=*/true);
        }
        ASSERT_TRUE(writer.Write((dir_.Path / name).string()));
    }

    test::TempDir dir_{test::TempDir::Stay};
};

// The same message and place line either way; a check adds the message's English meaning.
TEST_F(PlayerProcessTest, LoadErrorsAreReportedAlikeByCheckAndByPlay) {
    struct Case {
        const char* script;
        const char* line;
        const char* meaning;
        const char* place;
    };
    const Case cases[] = {
        {"// first\n\n[MENU\n", "Üzenet: Hibás szekciófej. Sor:3", "malformed section header",
         "  at s.qrn:3 in the main section"},
        {"CREATEENGINE(USESOFTWARE,320,200,Q,,NOFLIP,NOCAPTURE)\nFOO\n", "Üzenet: Ismeretlen parancs: FOO Sor:2",
         "unknown command", "  at s.qrn:2 in the main section"},
        {"WAIT(10)\nENDPART\nCREATEVAR(A)\nCREATEVAR(A)\n", "Üzenet: Már létező változó: A Sor:4",
         "variable already exists", "  at s.qrn:4 in the main section"},
        {"[\xC1G]\n[\xC1G]\n", "Üzenet: Ez a szekció név már létezik: ÁG Sor:2", "section name already exists",
         "  at s.qrn:2 in [ÁG]"},
        {"NOTHING\n$I loop.qrn\n", "Üzenet: Körkörös beillesztés: LOOP.QRN Sor:1", "circular inclusion",
         "  at loop.qrn:1 in the main section"},
        {"$I nothere.qrn\n", "Quarn: Cannot open file nothere.qrn", "a file cannot be opened",
         "  at s.qrn:1 in the main section"},
        // A Windows-1250 name shown in UTF-8.
        {"$I \xE1rv\xEDz.qrn\n", "Quarn: Cannot open file árvíz.qrn", "a file cannot be opened",
         "  at s.qrn:1 in the main section"},
        {"CREATEENGINE(USED3D,320,0,Q,,NOFLIP,NOCAPTURE)\n", nullptr, nullptr, nullptr},  // message checked below
    };
    dir_.Write("loop.qrn", "$I LOOP.QRN\n");
    for (const auto& c : cases) {
        dir_.Write("s.qrn", c.script);
        for (const bool check : {true, false}) {
            const char* mode = check ? "--check" : "--headless --capture --frames 100";
            const test::PlayerResult o = Run(std::string(mode) + " s.qrn");
            EXPECT_EQ(o.ExitCode, 1) << c.script << mode;
            if (c.line)
                EXPECT_EQ(o.Err, std::string(c.line) + (check ? std::string(" (") + c.meaning + ")" : "") + "\n" +
                                     c.place + "\n")
                    << mode;
            else
                EXPECT_EQ(o.Err.rfind("Üzenet: Inicializálás hiba: ", 0), 0u) << o.Err;
        }
    }
}

TEST_F(PlayerProcessTest, ExitCodesOfTheEntry) {
    struct Case {
        const char* args;
        int code;
        const char* err;  // null: not checked
    };
    dir_.Write("ok.qrn", "CREATEVAR(A)\nWAIT(50)\nENDPART\nCREATEVAR(B)\nRETURN\nQUIT\n");
    dir_.Write("call.qrn", "WAIT(50)\nCALL(nowhere)\n");
    dir_.Write("bad.txt", "1 jump high\n");
    // Escape ends the process: the part after ENDPART, with its unknown command, is never loaded.
    dir_.Write("esc.txt", "3 key escape\n");
    dir_.Write("long.qrn", "WAIT(100000)\nENDPART\nFOO\n");
    const Case cases[] = {
        {"--check ok.qrn", 0, ""},
        {"--headless ok.qrn", 0, "Üzenet: Visszatérés (Return) hívás nélkül.\n"},
        {"--headless --capture --frames 100 call.qrn", 1, "Üzenet: Nem létező szekció: NOWHERE\n"},
        {"--headless x.qrn", 1, "Üzenet: x.qrn script nem található.\n"},
        {"--headless", 0, "Quarn: using: Quarn script.qrn\n"},
        {"--no-such-option ok.qrn", 2, nullptr},
        {"--headless --input bad.txt ok.qrn", 2, nullptr},
        {"--version", 0, ""},
        {"--headless --input esc.txt long.qrn", 0, ""},
    };
    for (const auto& c : cases) {
        const test::PlayerResult o = Run(c.args);
        EXPECT_EQ(o.ExitCode, c.code) << c.args << "\n" << o.Err;
        if (c.err) {
            EXPECT_EQ(test::WithoutPlaces(o.Err), c.err) << c.args;
        }
    }
}

TEST_F(PlayerProcessTest, PackagedScriptIsNamedAfterThePlayerAsStarted) {
    fs::create_symlink(test::PlayerPath(), dir_.Path / "show");
    const fs::path show = dir_.Path / "show";
    struct Case {
        std::vector<std::pair<std::string, std::string>> entries;  // empty: no package file at all
        const char* garbage;                                       // instead of a package
        int code;
        const char* err;
    };
    const Case cases[] = {
        {{{"other.qrn", "FOO\r\n"}, {"show.qrn", "CREATEVAR(A)\r\n\r\nFOO\r\n"}}, nullptr, 1,
         "Üzenet: Ismeretlen parancs: FOO Sor:3\n"},
        // With a carriage return anywhere, lines end at carriage returns only, their numbers as
        // ever; without any, at line feeds, as in a script file, and UTF-8 is converted.
        {{{"show.qrn", "NOTHING\r\rFOO\r"}}, nullptr, 1, "Üzenet: Ismeretlen parancs: FOO Sor:3\n"},
        {{{"show.qrn", "CREATEVAR(A)\nFOO\n"}}, nullptr, 1, "Üzenet: Ismeretlen parancs: FOO Sor:2\n"},
        {{{"show.qrn", "[\xC3\x81G]\n[\xC3\x81G]\n"}}, nullptr, 1, "Üzenet: Ez a szekció név már létezik: ÁG Sor:2\n"},
        {{{"other.qrn", "QUIT\r\n"}}, nullptr, 1, "Quarn: Resource read error.\n"},
        {{}, "not a package at all", 1, "Quarn: Resource open error.\n"},
    };
    for (const auto& c : cases) {
        if (c.garbage)
            dir_.Write("show.vtr", c.garbage);
        else
            WritePackage("show.vtr", c.entries);
        const test::PlayerResult o = Run("--headless --frames 3", show);
        EXPECT_EQ(o.ExitCode, c.code) << o.Err;
        EXPECT_EQ(test::WithoutPlaces(o.Err), c.err);
    }
    // The place of a packaged script's line names the package and the entry.
    WritePackage("show.vtr", {{"show.qrn", "CREATEVAR(A)\r\n\r\nFOO\r\n"}});
    EXPECT_EQ(Run("--headless --frames 3", show).Err,
              "Üzenet: Ismeretlen parancs: FOO Sor:3\n  at show.vtr:show.qrn:3 in the main section\n");
    // A check loads a packaged script that ends a part twice, as a run that plays the ENDPART
    // does, and then ends: every later pass would load the same whole text again.
    const std::pair<const char*, const char*> checks[] = {
        {"NOTHING\r\nENDPART\r\n", ""},
        {"CREATEVAR(A)\r\nENDPART\r\n", "Üzenet: Már létező változó: A Sor:1 (variable already exists)\n"},
    };
    for (const auto& [script, err] : checks) {
        WritePackage("show.vtr", {{"show.qrn", script}});
        const test::PlayerResult o = Run("--check", show);
        EXPECT_EQ(o.ExitCode, *err ? 1 : 0) << script;
        EXPECT_EQ(test::WithoutPlaces(o.Err), err) << script;
    }
    // Without its package the player shows the usage message.
    fs::remove(dir_.Path / "show.vtr");
    const test::PlayerResult o = Run("--headless", show);
    EXPECT_EQ(o.ExitCode, 0);
    EXPECT_EQ(o.Err, "Quarn: using: Quarn script.qrn\n");
}

TEST_F(PlayerProcessTest, AScriptWrittenOnLinuxPlaysFromItsPackageThroughALinkNamedAfterIt) {
    // Lines end at line feeds only, as an editor here writes them; quarn-pack stores the file as it is.
    dir_.Write("show.qrn", "CREATEENGINE(USESOFTWARE,64,48,Linux,,NOFLIP,NOCAPTURE)\nWAIT(100)\nQUIT\n");
    const test::RunResult pack = test::RunProcess(
        {(fs::path(QUARN_BUILD_DIR) / "quarn-pack").string(), "create", "show.vtr", "--compress", "show.qrn"},
        {.WorkDir = dir_.Path});
    ASSERT_EQ(pack.ExitCode, 0) << pack.Err;
    fs::remove(dir_.Path / "show.qrn");
    fs::create_symlink(test::PlayerPath(), dir_.Path / "show");
    const test::PlayerResult o = Run("--headless --capture --frames 50", dir_.Path / "show");
    EXPECT_EQ(o.ExitCode, 0) << o.Ending();
    EXPECT_EQ(o.Err, "");
    // QUIT ended it, after the wait.
    EXPECT_GE(o.Frames.size(), 3u);
    EXPECT_LT(o.Frames.size(), 10u);
}

TEST_F(PlayerProcessTest, CaptureRecordsEveryFrameOfTheDefaultEngine) {
    dir_.Write("script.qrn", "CREATEVAR(A)\nSETVALUE(A,1)\n");
    const test::PlayerResult o = Run("--headless --capture --frames 10 script.qrn");
    EXPECT_EQ(o.ExitCode, 0) << o.Err;
    // Frames 1 to 10, and no eleventh.
    std::vector<std::string> frames;
    for (int n = 1; n <= 10; ++n) frames.push_back(test::FrameName("Quarn", n));
    EXPECT_EQ(o.Frames, frames);
}

// Quotes keep a caption's case and blanks; the recorded frames and the failure report carry the
// caption without them.
TEST_F(PlayerProcessTest, AQuotedCaptionNamesTheFramesAndTheFailureReportWithoutItsQuotes) {
    dir_.Write("script.qrn", "CREATEENGINE(USESOFTWARE,40,30,\"My Show\",,NOFLIP,CAPTURE)\n");
    const test::PlayerResult o = Run("--headless --frames 2 script.qrn");
    EXPECT_EQ(o.ExitCode, 0) << o.Err;
    EXPECT_EQ(o.Frames, (std::vector<std::string>{"My Show000001.bmp", "My Show000002.bmp"}));
    // A frame that cannot be saved ends play through the failure report, captioned like the window.
    fs::remove(dir_.Path / "My Show000001.bmp");
    fs::create_directory(dir_.Path / "My Show000001.bmp");
    const test::PlayerResult failed = Run("--headless --frames 2 script.qrn");
    EXPECT_EQ(failed.ExitCode, 1) << failed.Ending();
    EXPECT_EQ(test::WithoutPlaces(failed.Err), "My Show: Ismeretlen hiba miatt a program futása megszakadt!\n");
}

// argv run with at most limitMb megabytes of memory: under AddressSanitizer by its allocator's own
// limit (it cannot start under an address-space limit), otherwise by an address-space limit that
// prlimit sets in the child before the program starts.
test::RunResult RunWithMemoryLimit(std::vector<std::string> argv, int limitMb, const fs::path& workDir) {
    test::RunOptions options{.WorkDir = workDir};
#if defined(__SANITIZE_ADDRESS__)
    const char* inherited = std::getenv("ASAN_OPTIONS");
    options.Env.push_back(std::string("ASAN_OPTIONS=") + (inherited ? std::string(inherited) + ":" : "") +
                          "max_allocation_size_mb=" + std::to_string(limitMb) + ":allocator_may_return_null=1");
#else
    argv.insert(argv.begin(), {"prlimit", "--as=" + std::to_string(int64_t(limitMb) << 20), "--"});
#endif
    return test::RunProcess(argv, options);
}

// A compressed entry whose Size claims 0x7FFFFFFF bytes (within what its 2.1 MB of packed bytes
// could inflate to) and whose zlib stream is damaged right after its header: the damage is found
// after a few bytes, with memory for those bytes only.
TEST_F(PlayerProcessTest, ADamagedCompressedEntryIsReportedWithoutMemoryForItsClaimedSize) {
    std::vector<uint8_t> stream(2100000, 0);
    stream[0] = 0x78, stream[1] = 0x9C;  // a zlib header, then a deflate block of the reserved type
    stream[2] = 0xFF;
    TVTResourceHeader header;
    SetEntryName(header, "Big");
    header.Kind = 4;
    header.Size = 0x7FFFFFFF;
    header.PackedSize = int32_t(stream.size());
    header.Compressed = 1;
    PackageWriter writer;
    writer.AddStored(header, std::move(stream));
    ASSERT_TRUE(writer.Write((dir_.Path / "damaged.vtr").string()));
    dir_.Write("script.qrn", "CREATEENGINE(USESOFTWARE,40,30,E,,NOFLIP,NOCAPTURE)\n"
                             "CREATEIMAGE(IMG,DAMAGED.VTR,BIG,0,0,FALSE,TRUE,TRUE)\n");
    struct Case {
        std::vector<std::string> argv;
        const char* report;
    } const cases[] = {
        {{(fs::path(QUARN_BUILD_DIR) / "quarn-pack").string(), "extract", "damaged.vtr", "Big", "big.bin"},
         "quarn-pack: damaged.vtr: entry Big has a damaged zlib stream\n"},
        {{test::PlayerPath().string(), "--headless", "--check", "script.qrn"}, "Quarn: error\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv[0]);
        const test::RunResult r = RunWithMemoryLimit(c.argv, 512, dir_.Path);
        EXPECT_EQ(r.ExitCode, 1) << r.Ending();
        EXPECT_EQ(test::WithoutPlaces(r.Err), c.report);
    }
}

TEST_F(PlayerProcessTest, ChangeDirPlaysFromTheScriptsFolderWithOptionFilesWhereTheyWere) {
    // The script names its picture relative to its own folder; the input and the sound file are
    // named relative to the folder the player starts in; recorded frames go beside the script.
    fs::create_directory(dir_.Path / "Show");
    dir_.Write("Show/show.qrn", "CREATEENGINE(USESOFTWARE,64,48,CdFixture,,NOFLIP,NOCAPTURE)\n"
                                "CREATEIMAGE(PIC,,pic.bmp,0,0,FALSE,VISIBLE,TRUE)\n"
                                "SHOWIMAGE(PIC,VISIBLE)\n");
    test::WriteSolidBmp(dir_.Path / "Show" / "pic.bmp", 64, 48, {0, 200, 0});
    dir_.Write("esc.txt", "3 key escape\n");
    const std::string absolute = (dir_.Path / "Show/show.qrn").string();
    for (const std::string& script : {std::string("Show/show.qrn"), std::string("SHOW/SHOW.QRN"), absolute}) {
        const std::string args = "--cd --headless --capture --no-dialogs --input esc.txt --audio-out out.wav " + script;
        const test::PlayerResult o = Run(args);
        EXPECT_EQ(o.ExitCode, 0) << args << "\n" << o.Err;
        EXPECT_EQ(o.Err, "") << args;
        EXPECT_TRUE(o.Frames.empty()) << args;
        EXPECT_TRUE(fs::exists(dir_.Path / "out.wav")) << args;
        const fs::path second = dir_.Path / "Show" / test::FrameName("CDFIXTURE", 2);
        ASSERT_TRUE(fs::exists(second)) << args;
        EXPECT_EQ(test::PixelAt(test::ReadFrame(second), 10, 10), (test::Rgb{0, 200, 0})) << args;
        EXPECT_FALSE(fs::exists(dir_.Path / "Show" / test::FrameName("CDFIXTURE", 3))) << args;
        fs::remove(dir_.Path / "out.wav");
        fs::remove(second);
    }
    // Without --cd the picture, missing from the current folder, is found beside the script, and
    // the frames are recorded in the current folder.
    const test::PlayerResult o = Run("--headless --capture --no-dialogs --input esc.txt Show/show.qrn");
    EXPECT_EQ(o.ExitCode, 0) << o.Ending();
    EXPECT_EQ(o.Err, "");
    ASSERT_EQ(o.Frames.size(), 2u);
    EXPECT_EQ(test::PixelAt(test::ReadFrame(dir_.Path / o.Frames.back()), 10, 10), (test::Rgb{0, 200, 0}));
}

TEST_F(PlayerProcessTest, TraceGoesToStandardErrorOnlyWhenAsked) {
    dir_.Write("t.qrn", "WAIT(40)\nQUIT\n");
    const test::PlayerResult traced = Run("--trace --headless --capture --frames 10 t.qrn");
    EXPECT_EQ(traced.ExitCode, 0);
    EXPECT_EQ(traced.Err, "t.qrn:1: play WAIT(40)\nt.qrn:1: wait ended at 100 ms: WAIT(40)\nt.qrn:2: play QUIT\n");
    const test::PlayerResult quiet = Run("--headless --capture --frames 10 t.qrn");
    EXPECT_EQ(quiet.ExitCode, 0);
    EXPECT_EQ(quiet.Err, "");
}

}  // namespace
}  // namespace quarn
