// quarn --lint as a process: what it prints where, its exit codes, and the bundled demo, which
// must lint clean.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pack/PackageWriter.h"
#include "support/Files.h"
#include "support/Pictures.h"
#include "support/Player.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

// The player binary comes first in argv, followed by the given arguments; the process runs in
// folder and returns its exit code and both outputs.
test::RunResult Lint(const std::vector<std::string>& args, const std::filesystem::path& folder) {
    std::vector<std::string> argv{test::PlayerPath().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::RunProcess(argv, {.WorkDir = folder});
}

TEST(LintProcess, FindingsOnStandardOutputAndTheExitCode) {
    test::TempDir dir(test::TempDir::Stay);
    dir.Write("bad.qrn", "NOTHING\nCALL(NOWHERE)\nCREATEVAR(A)\n");
    dir.Write("warn.qrn", "CREATEVAR(A)\n");
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* out;
        bool quiet;       // nothing on standard error
    };
    // In JSON, "meaning" appears only for a message that has one; the warning carries no such
    // field.
    const Case cases[] = {
        {{"--lint", "bad.qrn"}, 1,
         "bad.qrn:2: error: Nem létező szekció: NOWHERE (no such section)\nbad.qrn:3: warning: variable never used: A\n",
         true},
        {{"bad.qrn", "--json", "--lint"}, 1,
         "[\n {\"file\": \"bad.qrn\", \"line\": 2, \"severity\": \"error\", \"message\": \"Nem létező szekció: NOWHERE\", "
         "\"meaning\": \"no such section\"},\n"
         " {\"file\": \"bad.qrn\", \"line\": 3, \"severity\": \"warning\", \"message\": \"variable never used: A\"}\n]\n",
         true},
        {{"--lint", "warn.qrn"}, 0, "warn.qrn:1: warning: variable never used: A\n", true},
        // Bad usage: no script, a script that is not there, --json alone.
        {{"--lint"}, 2, "", false},
        {{"--lint", "gone.qrn"}, 2, "", false},
        {{"--json", "warn.qrn"}, 2, "", false},
    };
    for (const Case& c : cases) {
        const test::RunResult r = Lint(c.args, dir.Path);
        // The failure message names the first argument and how the process ended, so a crash can
        // be told apart from a wrong code.
        EXPECT_EQ(r.ExitCode, c.code) << c.args[0] << " " << r.Ending() << "\n" << r.Err;
        EXPECT_EQ(r.Out, c.out) << c.args.back();
        // quiet is true for the lint runs, which must leave standard error empty, and false for
        // bad usage, which must report there.
        EXPECT_EQ(r.Err.empty(), c.quiet) << r.Err;
    }
}

// A package with one entry of each given kind.
void WritePackage(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
    PackageWriter writer;
    for (const auto& [name, data] : entries) {
        TVTResourceHeader header;
        SetEntryName(header, name);
        // Entries whose names end in .bmp get Kind 1; every other entry gets Kind 4. All entries
        // are compressed.
        header.Kind = name.ends_with(".bmp") ? 1 : 4;
        writer.Add(header, data, /*compress=*/true);
    }
    // A failed write fails the test, but ASSERT returns only from this helper.
    ASSERT_TRUE(writer.Write(path.string()));
}

TEST(LintProcess, PackagesAreFoundAsPlayFindsThemAndAMissingOneIsAnError) {
    test::TempDir dir(test::TempDir::Stay);
    // Only used for the packaged script below, where CALL(NOWHERE) on its third line is the
    // expected error.
    const std::string text = "CREATEENGINE(USESOFTWARE,64,48,Q,,NOFLIP,NOCAPTURE)\n"
                             "CREATEIMAGE(BALL,show.vtr,ball.bmp,0,0,SPRITE,VISIBLE,MUSTCLEAR)\nCALL(NOWHERE)\n";
    std::filesystem::create_directory(dir.Path / "show");
    // The script names show.vtr, which does not exist yet, so the first runs report it missing;
    // the message gives the name upper-cased.
    dir.Write("show/show.qrn", "CREATEENGINE(USESOFTWARE,64,48,Q,,NOFLIP,NOCAPTURE)\n"
                               "CREATEIMAGE(BALL,show.vtr,ball.bmp,0,0,SPRITE,VISIBLE,MUSTCLEAR)\nQUIT\n");
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* out;
    };
    // From the folder above the script: the package is looked for here, then beside the script.
    const Case missing[] = {
        {{"--lint", "show/show.qrn"}, 1, "show/show.qrn:2: error: package not found: SHOW.VTR\n"},
        {{"--check", "show/show.qrn"}, 1, ""},
    };
    // --check also exits 1 here but prints nothing on standard output; its standard error is not
    // compared.
    for (const Case& c : missing) {
        const test::RunResult r = Lint(c.args, dir.Path);
        EXPECT_EQ(r.ExitCode, c.code) << c.args[0] << " " << r.Ending() << "\n" << r.Err;
        EXPECT_EQ(r.Out, c.out) << c.args[0];
    }
    test::WriteSolidBmp((dir.Path / "ball.bmp").string(), 2, 2, {10, 20, 30});
    const std::vector<uint8_t> ball = test::ReadBytes(dir.Path / "ball.bmp");
    // The package is placed beside the script. Running from dir.Path then shows it is found there
    // after the working folder fails.
    WritePackage(dir.Path / "show/show.vtr", {{"ball.bmp", ball}});
    for (const char* mode : {"--lint", "--check"}) {
        const test::RunResult r = Lint({mode, "show/show.qrn"}, dir.Path);
        EXPECT_EQ(r.ExitCode, 0) << mode << " " << r.Ending() << "\n" << r.Out << r.Err;
        // With the package present, neither mode prints anything to either stream.
        EXPECT_EQ(r.Out + r.Err, "") << mode;
    }
    // A package is linted as the script stored in it under its own name.
    WritePackage(dir.Path / "show/show.vtr", {{"ball.bmp", ball}, {"show.qrn", {text.begin(), text.end()}}});
    // Run from inside show/, with the package as the argument. The finding's place reads
    // package:entry:line.
    const test::RunResult packaged = Lint({"--lint", "show.vtr"}, dir.Path / "show");
    EXPECT_EQ(packaged.ExitCode, 1) << packaged.Ending() << "\n" << packaged.Err;
    EXPECT_EQ(packaged.Out, "show.vtr:show.qrn:3: error: Nem létező szekció: NOWHERE (no such section)\n");
}

// The demo scripts are taken from the build folder. JSON with no findings is "[]" followed by a
// newline.
TEST(LintProcess, TheDemoIsClean) {
    const std::filesystem::path build = QUARN_BUILD_DIR;
    struct Run {
        std::vector<std::string> args;
        std::filesystem::path folder;
        const char* out;
    } const runs[] = {
        {{"--lint", "demo.qrn"}, build / "demo", ""},
        {{"--lint", "--json", "demo.qrn"}, build / "demo", "[]\n"},
        // From another folder its files are found beside it.
        {{"--lint", "demo/demo.qrn"}, build, ""},
        // The accelerated engine's demo, with its PNG picture.
        {{"--lint", "accel.qrn"}, build / "demo" / "accel", ""},
    };
    for (const auto& [args, folder, out] : runs) {
        const test::RunResult r = Lint(args, folder);
        // Every run must exit 0 with the expected standard output and an empty standard error.
        EXPECT_EQ(r.ExitCode, 0) << r.Ending() << "\n" << r.Out << r.Err;
        EXPECT_EQ(r.Out, out);
        EXPECT_EQ(r.Err, "");
    }
}

}  // namespace
}  // namespace quarn
