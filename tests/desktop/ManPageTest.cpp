// The manual pages say what the programs do: the options a page lists are those of --help, and
// quarn-pack's page lists the commands of its usage.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/DesktopSupport.h"
#include "support/Files.h"
#include "support/Process.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;

std::string ReadPage(const std::string& name) {
    const test::Bytes bytes = test::ReadBytes(fs::path(QUARN_SOURCE_DIR) / "desktop" / "man" / name);
    return std::string(bytes.begin(), bytes.end());
}

// The first word of each item tag (the line after .TP) in a section of the page, or in all of
// them when section is empty; with roff's \- read as -.
std::vector<std::string> ItemTags(const std::string& page, const std::string& section = {}) {
    static const std::regex tag(R"(^\.(B|BI|BR) +(\S+))");
    std::vector<std::string> out;
    std::istringstream lines(page);
    std::string current;
    bool afterTP = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(".SH ", 0) == 0) current = line.substr(4);
        std::smatch m;
        if (afterTP && (section.empty() || current == section) && std::regex_search(line, m, tag))
            out.push_back(std::regex_replace(m[2].str(), std::regex(R"(\\-)"), "-"));
        afterTP = line == ".TP";
    }
    return out;
}

std::vector<std::string> ManOptions(const std::string& page) {
    std::vector<std::string> out;
    for (const std::string& t : ItemTags(page))
        if (t.rfind("--", 0) == 0) out.push_back(t);
    std::sort(out.begin(), out.end());
    return out;
}

std::string Help(const fs::path& program) {
    const test::RunResult r = test::RunProcess({program.string(), "--help"});
    EXPECT_EQ(r.ExitCode, 0) << program << ": " << r.Err;
    return r.Out;
}

TEST(ManPages, ListTheOptionsOfHelp) {
    struct Case {
        const char* program;
        const char* page;
    } cases[] = {{"quarn", "quarn.1"}, {"quarn-pack", "quarn-pack.1"}};
    for (const auto& c : cases) {
        const std::vector<std::string> help = test::HelpOptions(Help(fs::path(QUARN_BUILD_DIR) / c.program));
        ASSERT_FALSE(help.empty()) << c.program;
        EXPECT_EQ(ManOptions(ReadPage(c.page)), help) << c.page << " and " << c.program << " --help";
    }
}

TEST(ManPages, ListTheCommandsOfThePackTool) {
    // The usage lines: "usage: quarn-pack VERB ..." and "       quarn-pack VERB ...".
    std::vector<std::string> usage;
    std::istringstream lines(Help(fs::path(QUARN_BUILD_DIR) / "quarn-pack"));
    static const std::regex verb(R"(^(usage:)?\s+quarn-pack ([a-z]+))");
    std::smatch m;
    for (std::string line; std::getline(lines, line);)
        if (std::regex_search(line, m, verb)) usage.push_back(m[2]);
    ASSERT_FALSE(usage.empty());
    EXPECT_EQ(ItemTags(ReadPage("quarn-pack.1"), "COMMANDS"), usage);
}

}  // namespace
}  // namespace quarn
