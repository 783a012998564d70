// Every #include "..." under src/ follows the include table of docs/ARCHITECTURE.md: a file may
// include its own folder and the folders its folder builds on, directly or through others. The
// table is read from the document itself, so the map and the check cannot drift apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Table = std::map<std::string, std::set<std::string>>;

const fs::path kSource = QUARN_SOURCE_DIR;

// The rows of the table headed "| folder | builds on |": a folder in backticks, then the folders
// it may include in backticks ("—" for none).
Table ReadTable(const fs::path& document) {
    std::ifstream in(document);
    Table table;
    bool inside = false;
    const std::regex name("`([^`]+)`");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("| folder | builds on |", 0) == 0) {
            inside = true;
            continue;
        }
        if (!inside || line.rfind("|---", 0) == 0) continue;
        if (line.empty() || line[0] != '|') break;
        const size_t split = line.find('|', 1);
        const std::string left = line.substr(1, split - 1), right = line.substr(split + 1);
        std::smatch m;
        if (!std::regex_search(left, m, name)) continue;
        std::set<std::string>& below = table[m[1]];
        for (auto it = std::sregex_iterator(right.begin(), right.end(), name); it != std::sregex_iterator(); ++it)
            below.insert((*it)[1]);
    }
    return table;
}

// Every folder each folder may include: its own, and all it builds on, through any chain.
Table Reachable(const Table& table) {
    Table reach;
    for (const auto& [folder, below] : table) {
        std::set<std::string>& seen = reach[folder];
        std::vector<std::string> work{folder};
        while (!work.empty()) {
            const std::string at = work.back();
            work.pop_back();
            if (!seen.insert(at).second) continue;
            if (auto row = table.find(at); row != table.end()) work.insert(work.end(), row->second.begin(), row->second.end());
        }
    }
    return reach;
}

struct Include {
    std::string File;  // relative to src/
    int Line;
    std::string Target;  // as written
};

// The quoted includes of every source file under root, and the folders that hold sources.
std::vector<Include> QuotedIncludes(const fs::path& root, std::set<std::string>& folders) {
    std::vector<Include> found;
    const std::regex include(R"(^\s*#\s*include\s+"([^"]+)\")");
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        const std::string file = fs::relative(entry.path(), root).generic_string();
        folders.insert(fs::path(file).parent_path().generic_string());
        std::ifstream in(entry.path());
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            std::smatch m;
            if (std::regex_search(line, m, include)) found.push_back({file, number, m[1]});
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Include& a, const Include& b) { return std::tie(a.File, a.Line) < std::tie(b.File, b.Line); });
    return found;
}

// What the table refuses, one line per include (empty when everything follows it).
std::string Violations(const Table& table, const fs::path& root) {
    std::set<std::string> folders;
    const std::vector<Include> includes = QuotedIncludes(root, folders);
    const Table reach = Reachable(table);
    std::ostringstream out;
    for (const std::string& folder : folders)
        if (!table.count(folder)) out << "src/" << folder << ": a folder the include table does not list\n";
    for (const Include& inc : includes) {
        const std::string from = fs::path(inc.File).parent_path().generic_string();
        const std::string to = fs::path(inc.Target).parent_path().generic_string();
        if (!fs::exists(root / inc.Target)) {
            out << "src/" << inc.File << ":" << inc.Line << ": \"" << inc.Target << "\" is no file under src/\n";
            continue;
        }
        auto allowed = reach.find(from);
        if (allowed != reach.end() && !allowed->second.count(to))
            out << "src/" << inc.File << ":" << inc.Line << ": " << from << " may not include " << inc.Target << "\n";
    }
    return out.str();
}

TEST(Layering, EveryIncludeUnderSrcFollowsTheArchitectureTable) {
    const Table table = ReadTable(kSource / "docs" / "ARCHITECTURE.md");
    ASSERT_GE(table.size(), 10u) << "the include table of docs/ARCHITECTURE.md was not found";
    EXPECT_EQ(Violations(table, kSource / "src"), "");
}

// The check itself, on a tree of its own: an include up a layer, a folder the table lacks and a
// name that is no file are each refused; an include down two layers is not.
TEST(Layering, RefusesUpwardIncludesUnknownFoldersAndMissingFiles) {
    const quarn::test::TempDir dir(quarn::test::TempDir::Stay);
    const fs::path& root = dir.Path;
    const auto write = [&](const std::string& file, const std::string& text) {
        fs::create_directories((root / file).parent_path());
        std::ofstream(root / file) << text;
    };
    write("low/Low.h", "#pragma once\n");
    write("mid/Mid.h", "#include \"low/Low.h\"\n");
    write("top/Top.cpp", "#include \"mid/Mid.h\"\n#include \"low/Low.h\"\n");
    const Table table{{"low", {}}, {"mid", {"low"}}, {"top", {"mid"}}};
    EXPECT_EQ(Violations(table, root), "");

    write("low/Up.cpp", "#include <vector>\n#include \"top/Top.cpp\"\n");
    write("stray/Stray.h", "#include \"low/Gone.h\"\n");
    EXPECT_EQ(Violations(table, root),
              "src/stray: a folder the include table does not list\n"
              "src/low/Up.cpp:2: low may not include top/Top.cpp\n"
              "src/stray/Stray.h:1: \"low/Gone.h\" is no file under src/\n");
}

}  // namespace
