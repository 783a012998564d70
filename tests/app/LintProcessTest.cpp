// quarn --lint as a process: what it prints where, its exit codes, and the bundled demo, which
// must lint clean.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/Player.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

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
        EXPECT_EQ(r.ExitCode, c.code) << c.args[0] << " " << r.Ending() << "\n" << r.Err;
        EXPECT_EQ(r.Out, c.out) << c.args.back();
        EXPECT_EQ(r.Err.empty(), c.quiet) << r.Err;
    }
}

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
    };
    for (const auto& [args, folder, out] : runs) {
        const test::RunResult r = Lint(args, folder);
        EXPECT_EQ(r.ExitCode, 0) << r.Ending() << "\n" << r.Out << r.Err;
        EXPECT_EQ(r.Out, out);
        EXPECT_EQ(r.Err, "");
    }
}

}  // namespace
}  // namespace quarn
