// The folder watches, inotify and polling, on real changes in a temporary folder: a write in place,
// an editor's rename-save, a removal, a new file, each reported by its name in the folder; nothing
// for a quiet folder or for a folder that is not watched. And the burst rule that turns a save's
// several changes into one.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileWatch.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;

struct WatchKind {
    const char* Name;
    std::function<std::unique_ptr<FolderWatch>()> Make;
};

const WatchKind kWatches[] = {
    {"inotify", [] { return MakeInotifyWatch(); }},
    {"polling", [] { return MakePollingWatch(0); }},
};

bool Has(const std::vector<std::string>& changes, const std::string& path) {
    return std::find(changes.begin(), changes.end(), path) != changes.end();
}

TEST(FileWatch, ReportsEachKindOfChangeByItsNameInTheFolder) {
    const struct {
        const char* Name;
        std::function<void()> Change;
        const char* Reported;
    } cases[] = {
        {"a write in place", [] { test::WriteText("show.qrn", "CLEAR(2)\n"); }, "show.qrn"},
        {"a rename-save",
         [] {
             test::WriteText("show.qrn.tmp", "CLEAR(3)\n");
             fs::rename("show.qrn.tmp", "show.qrn");
         },
         "show.qrn"},
        {"a removal", [] { fs::remove("show.qrn"); }, "show.qrn"},
        {"a new file", [] { test::WriteText("new.qrn", "x"); }, "new.qrn"},
        {"a file of a folder inside", [] { test::WriteText("inner/deep.qrn", "x"); }, nullptr},
    };
    for (const WatchKind& kind : kWatches) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kind.Name) + ": " + c.Name);
            test::TempDir dir;
            fs::create_directory("inner");
            test::WriteText("show.qrn", "CLEAR(1)\n");
            test::WriteText("inner/deep.qrn", "CLEAR(1)\n");
            const std::string folder = fs::current_path().string();
            auto watch = kind.Make();
            ASSERT_TRUE(watch);
            ASSERT_TRUE(watch->Add(folder));
            EXPECT_TRUE(watch->Changes().empty());
            c.Change();
            const std::vector<std::string> changes = watch->Changes();
            if (c.Reported) {
                EXPECT_TRUE(Has(changes, folder + "/" + c.Reported)) << changes.size() << " changes";
            } else {
                EXPECT_TRUE(changes.empty()) << changes.front();
            }
            // Reported once: the next look finds the folder quiet.
            EXPECT_TRUE(watch->Changes().empty());
        }
    }
}

TEST(FileWatch, AFolderThatIsNotThereCannotBeWatched) {
    for (const WatchKind& kind : kWatches) {
        test::TempDir dir;
        auto watch = kind.Make();
        EXPECT_FALSE(watch->Add((fs::current_path() / "missing").string())) << kind.Name;
        EXPECT_TRUE(watch->Add(fs::current_path().string())) << kind.Name;
        EXPECT_TRUE(watch->Add(fs::current_path().string())) << kind.Name << ": again";
    }
}

// The player's watch, inotify or polling as the folder's file system allows, within its polling time.
TEST(FileWatch, ThePlayersWatchSeesARenameSave) {
    test::TempDir dir;
    test::WriteText("show.qrn", "CLEAR(1)\n");
    const std::string folder = fs::current_path().string();
    auto watch = MakeFolderWatch();
    ASSERT_TRUE(watch->Add(folder));
    watch->Changes();
    test::WriteText("show.qrn.tmp", "CLEAR(2)\n");
    fs::rename("show.qrn.tmp", "show.qrn");
    bool seen = false;
    for (int i = 0; i < 100 && !seen; ++i) {
        seen = Has(watch->Changes(), folder + "/show.qrn");
        if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(seen);
}

TEST(FileWatch, PollingLooksOnlyOnceAnInterval) {
    test::TempDir dir;
    auto watch = MakePollingWatch(60 * 1000);
    ASSERT_TRUE(watch->Add(fs::current_path().string()));
    EXPECT_TRUE(watch->Changes().empty());  // the first look
    test::WriteText("show.qrn", "x");
    EXPECT_TRUE(watch->Changes().empty());  // a minute has not passed
}

TEST(ChangeBurst, SettlesOnceAfterTheQuietTimeSinceTheLastChange) {
    const struct {
        const char* Name;
        std::vector<uint32_t> Changes;  // times of changes, each before the asks at later times
        std::vector<std::pair<uint32_t, bool>> Asks;
    } cases[] = {
        {"no change", {}, {{0, false}, {1000, false}}},
        {"one change", {100}, {{100, false}, {249, false}, {250, true}, {400, false}}},
        {"a burst counts from its last change", {100, 200, 300}, {{399, false}, {449, false}, {450, true}}},
        {"over the clock's wrap", {0xFFFFFFF0u}, {{0xFFFFFFF0u + 149, false}, {0xFFFFFFF0u + 150, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ChangeBurst burst(150);
        for (uint32_t at : c.Changes) burst.Changed(at);
        for (const auto& [at, settled] : c.Asks) EXPECT_EQ(burst.Settled(at), settled) << "at " << at;
    }
}

}  // namespace
}  // namespace quarn
