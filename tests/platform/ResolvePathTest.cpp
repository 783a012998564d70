#include "platform/ResolvePath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace quarn {
namespace {

class ResolvePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        Touch("Res/Fonts16bit.vtr");
        Touch("pics/Logo.BMP");
        Touch("pics/logo.bmp");  // an exact match must win over a folded one
        Touch("Ékezet/Álom.txt");
    }
    void Touch(const std::string& rel) {
        std::filesystem::create_directories((dir.Path / rel).parent_path());
        std::ofstream(dir.Path / rel) << "x";
    }
    test::TempDir dir;
};

TEST_F(ResolvePathTest, FindsComponentsCaseInsensitively) {
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"RES\\FONTS16BIT.VTR", "Res/Fonts16bit.vtr"},
        {"res/fonts16bit.vtr", "Res/Fonts16bit.vtr"},
        {"pics\\logo.bmp", "pics/logo.bmp"},
        {"pics/Logo.BMP", "pics/Logo.BMP"},
        {"PICS/LOGO.bmp", "pics/Logo.BMP"},     // no exact match: the first folded one by name
        {"ékezet\\álom.TXT", "Ékezet/Álom.txt"},  // accented letters fold too
        {"Res/missing.vtr", "Res/missing.vtr"},   // a missing file keeps its name
        {"NOPE\\FONTS16BIT.VTR", "NOPE/FONTS16BIT.VTR"},  // a missing folder stops the search
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ResolvePath(c.name), c.expected) << c.name;
}

TEST_F(ResolvePathTest, AbsolutePathsAndScriptNames) {
    const std::string abs = dir.Path.string() + "/RES/FONTS16BIT.VTR";
    EXPECT_EQ(ResolvePath(abs), dir.Path.string() + "/Res/Fonts16bit.vtr");
    // Script data is Windows-1250: 0xC9 is É, 0xE1 is á.
    EXPECT_EQ(ResolveScriptPath("\xC9KEZET\\\xE1lom.txt"), "Ékezet/Álom.txt");
    EXPECT_TRUE(FileExists(ResolvePath("res/FONTS16bit.vtr")));
    EXPECT_FALSE(FileExists(ResolvePath("Res")));
}

TEST_F(ResolvePathTest, MatchingPathsListsEveryFileANameFoldsTo) {
    Touch("PICS/logo.bmp");  // a second folder that folds like pics
    struct Case {
        const char* name;
        std::vector<std::string> expected;
    } cases[] = {
        {"res\\fonts16bit.vtr", {"Res/Fonts16bit.vtr"}},
        {"pics/LOGO.BMP", {"PICS/logo.bmp", "pics/Logo.BMP", "pics/logo.bmp"}},
        {"./Pics/logo.bmp", {"./PICS/logo.bmp", "./pics/Logo.BMP", "./pics/logo.bmp"}},
        {"ékezet/álom.txt", {"Ékezet/Álom.txt"}},
        {"pics/none.bmp", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchingPaths(c.name), c.expected) << c.name;
    const std::string abs = dir.Path.string() + "/res/FONTS16BIT.VTR";
    EXPECT_EQ(MatchingPaths(abs), std::vector<std::string>{dir.Path.string() + "/Res/Fonts16bit.vtr"});
}

TEST_F(ResolvePathTest, ScriptNamesMissingFromTheCurrentFolderAreLookedUpBesideTheScript) {
    Touch("show/show.qrn");
    Touch("show/Pics/Only.bmp");
    Touch("show/both.txt");
    Touch("both.txt");
    const std::string beside = (std::filesystem::current_path() / "show").string();
    {
        const ScriptFolderLookup lookup("SHOW/show.qrn");
        struct Case {
            const char* name;
            std::string expected;
        } const cases[] = {
            {"pics\\only.BMP", beside + "/Pics/Only.bmp"},
            {"BOTH.TXT", "both.txt"},  // the current folder comes first
            {"res/fonts16bit.vtr", "Res/Fonts16bit.vtr"},
            {"none.bmp", "none.bmp"},  // found nowhere: as written, from the current folder
            {"/Pics/Only.bmp", "/Pics/Only.bmp"},  // an absolute name is not looked up elsewhere
        };
        for (const auto& c : cases) EXPECT_EQ(ResolveScriptPath(c.name), c.expected) << c.name;
        EXPECT_EQ(MatchingScriptPaths("PICS/ONLY.BMP"), std::vector<std::string>{beside + "/Pics/Only.bmp"});
        EXPECT_EQ(MatchingScriptPaths("both.txt"), std::vector<std::string>{"both.txt"});
        EXPECT_EQ(ResolvePath("pics/only.bmp"), "pics/only.bmp");  // names that are not the script's
        // A script in the current folder adds no other, and the outer folder comes back after it.
        {
            const ScriptFolderLookup inner("both.txt");
            EXPECT_EQ(ResolveScriptPath("pics/only.bmp"), "pics/only.bmp");
        }
        EXPECT_EQ(ResolveScriptPath("pics/only.bmp"), beside + "/Pics/Only.bmp");
    }
    EXPECT_EQ(ResolveScriptPath("pics/only.bmp"), "pics/only.bmp");
}

}  // namespace
}  // namespace quarn
