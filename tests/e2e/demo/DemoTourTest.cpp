// The bundled demo, played headless with clicks replayed from a file: every section is visited
// and left again, Quit ends the show, and nothing is reported on the way. Catches a demo script
// that no longer loads or plays after a change to the player.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "media/Picture.h"
#include "support/Pictures.h"
#include "support/Player.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

std::string FrameName(int n) { return test::FrameName("QUARN", n); }

// Share of pixels that differ between two recorded frames.
double Difference(int a, int b) {
    const Picture pa = test::ReadFrame(FrameName(a));
    const Picture pb = test::ReadFrame(FrameName(b));
    if (pa.Width != pb.Width || pa.Height != pb.Height) return 1;
    size_t differing = 0;
    for (size_t i = 0; i + 2 < pa.Pixels.size(); i += 3)
        differing += pa.Pixels[i] != pb.Pixels[i] || pa.Pixels[i + 1] != pb.Pixels[i + 1] || pa.Pixels[i + 2] != pb.Pixels[i + 2];
    return double(differing) / (double(pa.Width) * pa.Height);
}

TEST(DemoTour, EverySectionPlaysAndQuitEndsTheShow) {
    test::TempDir dir;
    const std::filesystem::path demo = std::filesystem::path(QUARN_BUILD_DIR) / "demo";
    for (const char* file : {"demo.qrn", "demo.vtr", "about.txt"})
        std::filesystem::create_symlink(demo / file, file);

    // Menu buttons are 180 x 44 at x 44 once they have slid in; Back at (436, 420), OK at (365, 394).
    struct Visit {
        const char* section;
        int clickX, clickY, at;      // the menu button and the frame of the click
        int backX, backY, backAt;    // the button that returns and its frame
    } const visits[] = {
        {"PICTURES", 134, 188, 45, 526, 442, 130},
        {"TEXTS", 134, 242, 150, 526, 442, 230},
        {"SEQUENCE", 134, 296, 250, 526, 442, 430},
        {"ABOUT", 134, 350, 450, 455, 416, 520},
    };
    std::ofstream input("tour.txt");
    auto click = [&](int x, int y, int frame) {
        input << frame << " move " << x << ' ' << y << '\n'
              << frame + 1 << " down left\n"
              << frame + 3 << " up left\n";
    };
    for (const auto& v : visits) {
        click(v.clickX, v.clickY, v.at);
        click(v.backX, v.backY, v.backAt);
    }
    click(134, 404, 540);  // Quit
    input.close();

    const int limit = 900;
    const test::PlayerResult run =
        test::RunPlayer({"--headless", "--capture", "--frames", std::to_string(limit), "--input", "tour.txt", "demo.qrn"});
    ASSERT_GE(run.ExitCode, 0) << run.Ending();  // it exited by itself
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Err, "");

    // Quit, not the frame limit, ended the show: its goodbye lasts about two seconds.
    EXPECT_TRUE(std::filesystem::exists(FrameName(560)));
    EXPECT_FALSE(std::filesystem::exists(FrameName(limit)));

    const int menu = 44;
    for (const auto& v : visits) {
        // Well inside the section the screen differs from the menu; after Back it is the menu again
        // (the menu is fully drawn then, with the pointer over no button).
        EXPECT_GT(Difference(menu, v.at + 40), 0.05) << v.section;
        EXPECT_LT(Difference(menu, v.backAt + 12), 0.02) << v.section;
    }
}

}  // namespace
}  // namespace quarn
