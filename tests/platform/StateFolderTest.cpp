/*
 * Checks StateFolder, which builds the state folder from XDG and home values passed in, and
 * MakePrivateFolders, which creates that folder and its parents for the user alone.
 */
#include "platform/StateFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/TempDir.h"

namespace quarn {
namespace {

// An absolute XDG value wins. An unset, empty or relative one falls back to home's .local/state.
// With neither an absolute XDG value nor an absolute home, the result is empty.
TEST(StateFolder, FollowsXdgStateHomeAndFallsBackToHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/data/state", "/home/ann", "/data/state/quarn"},
        {nullptr, "/home/ann", "/home/ann/.local/state/quarn"},
        {"", "/home/ann", "/home/ann/.local/state/quarn"},
        {"state", "/home/ann", "/home/ann/.local/state/quarn"},  // a relative one is not to be used
        {"/data/state", nullptr, "/data/state/quarn"},
        {nullptr, nullptr, ""},
        {"state", "home", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StateFolder(c.xdg, c.home), c.expected) << (c.xdg ? c.xdg : "(unset)") << ", " << (c.home ? c.home : "(unset)");
}

TEST(StateFolder, MakesMissingFoldersForTheUserOnly) {
    test::TempDir dir;
    const std::string folder = (dir.Path / "a" / "b" / "quarn").string();
    ASSERT_TRUE(MakePrivateFolders(folder));
    // Every folder created, intermediate ones included, must have mode 0700.
    for (const auto& made : {dir.Path / "a", dir.Path / "a" / "b", dir.Path / "a" / "b" / "quarn"}) {
        struct stat st {};
        ASSERT_EQ(::stat(made.c_str(), &st), 0) << made;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
    EXPECT_TRUE(MakePrivateFolders(folder));  // already there
    dir.Write("file", "x");
    // A file standing where a folder should be, whether inside the path or as the folder itself,
    // makes the call fail, as does an empty path.
    EXPECT_FALSE(MakePrivateFolders((dir.Path / "file" / "quarn").string()));
    EXPECT_FALSE(MakePrivateFolders((dir.Path / "file").string()));
    EXPECT_FALSE(MakePrivateFolders(""));
}

}  // namespace
}  // namespace quarn
