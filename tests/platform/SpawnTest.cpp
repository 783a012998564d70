/*
 * Checks how a command line is split into arguments, where only double quotes group words and
 * nothing else is special. It then checks that a detached program gets those words literally with
 * no shell in between, and that a program name is looked up case-insensitively. The spawn and
 * lookup tests make and expect files relative to the current folder inside the temporary folder,
 * so they rely on it being current while the TempDir lives.
 */
#include "platform/Spawn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "support/Files.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

// A quote joins the text around it into one word ("a\"b c\"d" gives "ab cd"), a lone pair of
// quotes is one empty argument, and a backslash escapes nothing: in "\\\"q" the backslash stays
// and the quote is dropped.
TEST(SplitCommandLine, QuotesGroupAndNothingElseIsSpecial) {
    struct Case {
        const char* line;
        std::vector<std::string> args;
    } cases[] = {
        {"NOTEPAD README.TXT", {"NOTEPAD", "README.TXT"}},
        {"  a   b  ", {"a", "b"}},
        {"\"C:\\Program Files\\x.exe\" \"two words\" x", {"C:\\Program Files\\x.exe", "two words", "x"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"\"", {""}},
        {"echo a;rm -rf x | cat $(id) `id` > out", {"echo", "a;rm", "-rf", "x", "|", "cat", "$(id)", "`id`", ">", "out"}},
        {"dir\\sub\\prog.exe \\\"q", {"dir\\sub\\prog.exe", "\\q"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

TEST(SpawnDetached, RunsTheProgramWithLiteralArgumentsAndNoShell) {
    test::TempDir dir;
    // The program name is found case-insensitively in PATH; shell syntax reaches it literally.
    ASSERT_TRUE(SpawnDetached("TOUCH a;touch \"b c\" $(d) `e` |f"));
    // Each shell-looking word reaches the program as one file name.
    for (const char* name : {"a;touch", "b c", "$(d)", "`e`", "|f"})
        EXPECT_TRUE(test::WaitForFile(dir.Path / name, std::chrono::seconds(5))) << name;
    // The absence of d and e shows that $(d) and `e` were never substituted.
    EXPECT_FALSE(std::filesystem::exists(dir.Path / "d"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path / "e"));

    std::string error;
    EXPECT_FALSE(SpawnDetached("no-such-program-here x", &error));
    EXPECT_NE(error.find("no-such-program-here"), std::string::npos);
    // A line of blanks names no program, so nothing is spawned.
    EXPECT_FALSE(SpawnDetached("   ", &error));
}

TEST(FindProgram, LooksInTheCurrentFolderThenInPath) {
    test::TempDir dir;
    EXPECT_NE(FindProgram("SH"), "");
    EXPECT_EQ(FindProgram("sh-does-not-exist"), "");
    std::filesystem::create_directory("Bin");
    const auto tool = dir.Path / "Bin" / "Tool.sh";
    { std::ofstream(tool) << "#!/bin/sh\n"; }
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    // A Windows-style name with backslashes and the wrong case resolves to the relative path as it
    // exists on disk.
    EXPECT_EQ(FindProgram("BIN\\TOOL.SH"), "Bin/Tool.sh");
}

}  // namespace
}  // namespace quarn
