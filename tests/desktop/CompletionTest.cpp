// Bash completion of the two programs: options from their own --help, the values some take,
// scripts and packages among the files, the presentation's switches, quarn-pack's commands and a
// package's entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/DesktopSupport.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;

// What bash offers for the last of the words, sorted.
std::vector<std::string> Complete(const std::vector<std::string>& words) {
    // The script sources the completion file passed as $1. It sets COMP_WORDS to the remaining
    // arguments and COMP_CWORD to the index of the last one. It then takes the function name that
    // follows -F in complete -p for the first word, runs that function, and prints COMPREPLY one
    // entry per line.
    const std::string script =
        "source \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); "
        "f=$(complete -p \"$1\" | sed 's/.*-F \\([^ ]*\\).*/\\1/'); \"$f\"; "
        "printf '%s\\n' \"${COMPREPLY[@]}\"";
    // The "bash" after the script becomes $0, so the completion file is $1 and the words follow
    // it.
    std::vector<std::string> argv{"bash", "--norc", "--noprofile", "-c", script, "bash",
                                  (fs::path(QUARN_SOURCE_DIR) / "desktop" / "completion" / "quarn").string()};
    argv.insert(argv.end(), words.begin(), words.end());
    // The build directory goes first in PATH, so completion that runs quarn or quarn-pack reaches
    // the freshly built programs.
    const std::string path = std::string(QUARN_BUILD_DIR) + ":" + std::getenv("PATH");
    const test::RunResult r = test::RunProcess(argv, {.Env = {"PATH=" + path}});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    std::vector<std::string> out;
    std::istringstream lines(r.Out);
    // With an empty COMPREPLY, printf still prints one empty line, so empty lines are dropped to
    // make "no offers" an empty vector.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) out.push_back(line);
    // Sorting makes the comparison independent of the order bash produces.
    std::sort(out.begin(), out.end());
    return out;
}

using Words = std::vector<std::string>;

TEST(Completion, OffersOptionsValuesFilesSwitchesAndCommands) {
    test::TempDir dir;
    // notes.txt is not a script and OLD.QRN has an upper-case extension, so together they test
    // which files count as presentations.
    for (const char* file : {"show.qrn", "OLD.QRN", "notes.txt"}) dir.Write(file, "CLEAR(0)\n");
    fs::create_directory(dir.Path / "sub");
    // The package holds notes.txt and show.qrn under the entry name Intro, which the extract case
    // expects back.
    const test::RunResult pack = test::RunProcess(
        {(fs::path(QUARN_BUILD_DIR) / "quarn-pack").string(), "create", "pack.vtr", "notes.txt", "Intro=show.qrn"});
    ASSERT_EQ(pack.ExitCode, 0) << pack.Err;

    // The last word is the one being completed, and "" stands for an empty word after a space.
    struct Case {
        Words words;
        Words offered;
    } cases[] = {
        {{"quarn", "--sc"}, {"--scale"}},
        {{"quarn", "--bits", ""}, {"15"}},
        {{"quarn", "--scale", ""}, {"1", "2", "3", "4", "5", "6", "7", "8"}},
        {{"quarn", ""}, {"OLD.QRN", "show.qrn", "sub"}},
        {{"quarn", "--headless", "s"}, {"show.qrn", "sub"}},
        {{"quarn", "--input", "clicks.txt", "show.qrn", "w"}, {"windowed"}},
        {{"quarn", "--frames", ""}, {}},
        {{"quarn", "show.qrn", "def"}, {"defaultinterval", "defaultrefreshrate"}},
        {{"quarn", "--input", "n"}, {"notes.txt"}},
        {{"quarn-pack", ""}, {"--help", "create", "extract", "list"}},
        {{"quarn-pack", "create", "out.vtr", "--"}, {"--compress", "--frame"}},
        {{"quarn-pack", "list", ""}, {"pack.vtr", "sub"}},
        {{"quarn-pack", "extract", "pack.vtr", ""}, {"Intro", "notes.txt"}},
    };
    for (const auto& c : cases) {
        std::string shown;
        // The brackets make empty words visible in a failure message.
        for (const auto& w : c.words) shown += "[" + w + "]";
        EXPECT_EQ(Complete(c.words), c.offered) << shown;
    }

    // Every option of --help, and nothing else.
    const test::RunResult help = test::RunProcess({(fs::path(QUARN_BUILD_DIR) / "quarn").string(), "--help"});
    // The options offered after "--" must equal exactly those that HelpOptions finds in the
    // program's own --help output.
    EXPECT_EQ(Complete({"quarn", "--"}), test::HelpOptions(help.Out));
}

}  // namespace
}  // namespace quarn
