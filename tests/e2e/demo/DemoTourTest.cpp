// The bundled demo, played headless with clicks replayed from a file: every section is visited
// and left again, Quit ends the show with every menu button faded, and nothing is reported on the
// way. Catches a demo script that no longer loads or plays after a change to the player. Beside
// it: the demo's video ends its sound with its pictures, and in a real window the pointer shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "media/picture/Picture.h"
#include "platform/MediaDecoder.h"
#include "support/Files.h"
#include "support/Pictures.h"
#include "support/Player.h"
#include "support/Pointer.h"
#include "support/TempDir.h"
#include "support/XvfbSession.h"

namespace quarn {
namespace {

std::string FrameName(int n) { return test::FrameName("QUARN", n); }

struct Area {
    int X, Y, Width, Height;
};
constexpr Area kWholeScreen{0, 0, 640, 480};

// Share of the pixels of an area that differ between two recorded frames.
double Difference(int a, int b, Area area = kWholeScreen) {
    const Picture pa = test::ReadFrame(FrameName(a));
    const Picture pb = test::ReadFrame(FrameName(b));
    if (pa.Width != pb.Width || pa.Height != pb.Height) return 1;
    size_t differing = 0;
    for (int y = area.Y; y < area.Y + area.Height; ++y)
        for (int x = area.X; x < area.X + area.Width; ++x) differing += test::PixelAt(pa, x, y) != test::PixelAt(pb, x, y);
    return double(differing) / (double(area.Width) * area.Height);
}

// A frame late in the goodbye, once every fade has ended.
constexpr int kGoodbyeDone = 885;

// The lines of a replay file that are not comments.
std::string EventLines(const std::string& path) {
    std::ifstream in(path);
    std::string line, events;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') events += line + '\n';
    return events;
}

// The loudest sample of recorded frames [first, last) in the --audio-out file (1470 stereo frames each).
int Peak(const test::Bytes& wav, int first, int last) {
    int peak = 0;
    for (size_t i = 44 + size_t(first) * 1470 * 4; i + 1 < wav.size() && i < 44 + size_t(last) * 1470 * 4; i += 2)
        peak = std::max(peak, std::abs(int(int16_t(wav[i] | wav[i + 1] << 8))));
    return peak;
}

TEST(DemoTour, EverySectionPlaysAndQuitEndsTheShow) {
    test::TempDir dir;
    test::LinkBuiltDemo();

    // The demo's own tour.txt clicks these, each click a move at its frame, the press one frame
    // later and the release two after that. Menu buttons are 180 x 44 at x 44 once they have slid
    // in, 46 apart from y 148; Back at (436, 420), OK at (365, 394). In the pictures section,
    // Video at (236, 420) opens the video and its Back returns; in the sound section, Play and
    // Chime are clicked first; in the 3D section, Zoom in and then Zoom out, which takes its place
    // at (44, 420).
    struct Click {
        int x, y, at;
    };
    struct Visit {
        const char* section;
        Click in;
        std::vector<Click> inside;
        Click back;
    } const visits[] = {
        {"PICTURES", {134, 170, 45}, {{326, 442, 80}, {526, 442, 110}}, {526, 442, 130}},
        {"TEXTS", {134, 216, 150}, {}, {526, 442, 230}},
        {"SEQUENCE", {134, 262, 250}, {}, {526, 442, 430}},
        {"SOUND", {134, 308, 450}, {{134, 152, 480}, {134, 272, 500}}, {526, 442, 540}},
        {"OBJECTS3D", {134, 354, 570}, {{134, 442, 600}, {134, 442, 660}}, {526, 442, 720}},
        {"ABOUT", {134, 400, 750}, {}, {455, 416, 820}},
    };
    const Click quit{134, 446, 840};
    std::ostringstream tour;
    auto click = [&](const Click& c) {
        tour << c.at << " move " << c.x << ' ' << c.y << '\n'
             << c.at + 1 << " down left\n"
             << c.at + 3 << " up left\n";
    };
    for (const auto& v : visits) {
        click(v.in);
        for (const Click& c : v.inside) click(c);
        click(v.back);
    }
    click(quit);
    ASSERT_EQ(EventLines("tour.txt"), tour.str());

    const int limit = 1000;
    const test::PlayerResult run = test::RunPlayer({"--headless", "--capture", "--frames", std::to_string(limit), "--input",
                                                    "tour.txt", "--audio-out", "tour.wav", "demo.qrn"},
                                                   // Some 860 frames of the sanitizer build: room for a
                                                   // machine busy with other builds.
                                                   {.Timeout = std::chrono::minutes(3)});
    ASSERT_GE(run.ExitCode, 0) << run.Ending();  // it exited by itself
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Err, "");

    // Quit, not the frame limit, ended the show: its goodbye lasts about two seconds.
    EXPECT_TRUE(std::filesystem::exists(FrameName(860)));
    EXPECT_FALSE(std::filesystem::exists(FrameName(limit)));

    const int menu = 44;
    for (const auto& v : visits) {
        // Well inside the section the screen differs from the menu; after Back it is the menu again
        // (the menu is fully drawn then, with the pointer over no button).
        EXPECT_GT(Difference(menu, v.in.at + 25), 0.05) << v.section;
        EXPECT_LT(Difference(menu, v.back.at + 12), 0.02) << v.section;
    }

    // The coin turns at the middle of the 3D section; its rim reaches up to (320, 140) only while
    // the scene is zoomed in, between the two clicks.
    const auto coinAtTop = [](int frame) { return test::PixelAt(test::ReadFrame(FrameName(frame)), 320, 140).R > 120; };
    EXPECT_FALSE(coinAtTop(595));
    EXPECT_TRUE(coinAtTop(630));
    EXPECT_TRUE(coinAtTop(655));
    EXPECT_FALSE(coinAtTop(690));
    EXPECT_GT(Difference(620, 621), 0.001);  // it turns

    // The music (the chord) sounds under the menu, gives way to the video's sound track, rests in
    // the sound section until Play starts the melody, and comes back with the menu.
    const test::Bytes wav = test::ReadBytes("tour.wav");
    EXPECT_GT(Peak(wav, 10, 40), 500);
    EXPECT_GT(Peak(wav, 85, 105), 5000);  // the video's own sound track
    EXPECT_EQ(Peak(wav, 460, 480), 0);
    EXPECT_GT(Peak(wav, 485, 535), 5000);
    EXPECT_GT(Peak(wav, 560, 600), 500);

    // The goodbye fades every menu button out: where each stood the sky shows again, as in the
    // first frames, before the buttons slid in.
    ASSERT_TRUE(std::filesystem::exists(FrameName(kGoodbyeDone)));
    for (int i = 0; i < 7; ++i) {
        const Area button{44, 148 + 46 * i, 180, 44};
        EXPECT_GT(Difference(2, quit.at - 2, button), 0.3) << "menu button " << i;
        EXPECT_LT(Difference(2, kGoodbyeDone, button), 0.01) << "menu button " << i;
    }
}

// The demo's video loops with its sound track: both end together, as the player decodes them.
TEST(DemoVideo, ItsSoundLastsExactlyAsLongAsItsPictures) {
    const std::string clip = QUARN_BUILD_DIR "/demo/clip.avi";
    int code = 0;
    auto input = MediaInput::Open(clip, code);
    ASSERT_TRUE(input) << code;
    const int videoStream = input->BestVideoStream();
    auto video = VideoDecoder::Open(std::move(input), videoStream, int64_t(1) << 20, code);
    ASSERT_TRUE(video) << code;
    int pictures = 0;
    for (; video->DecodeNext(); ++pictures) video->TakeNext();
    EXPECT_EQ(video->Error(), 0);
    EXPECT_EQ(pictures, 120);

    input = MediaInput::Open(clip, code);
    ASSERT_TRUE(input) << code;
    const int audioStream = input->BestAudioStream();
    auto sound = AudioDecoder::Open(std::move(input), audioStream, code);
    ASSERT_TRUE(sound) << code;
    sound->SetOrigin(video->Origin());
    std::vector<int16_t> block(2 * 4096);
    int64_t frames = 0;
    while (!sound->Ended()) frames += sound->Read(block.data(), 4096);
    EXPECT_EQ(sound->Error(), 0);
    // In 100 ns units: frames / 44100 s against the pictures' end.
    EXPECT_EQ(frames * 10'000'000, video->End() * 44100) << frames << " sound frames, pictures end at " << video->End();
}

// In a real window, with and without a window manager, the pointer shows over the demo: the engine
// line hides it while the show loads, and the menu shows it again.
TEST(DemoInAWindow, ThePointerShowsOverTheMenu) {
    using namespace std::chrono_literals;
    for (const bool manager : {false, true}) {
        SCOPED_TRACE(manager ? "with a window manager" : "without a window manager");
        test::XvfbSession x;
        ASSERT_TRUE(x.Ok()) << x.Error();
        if (manager) {
            ASSERT_TRUE(x.StartWindowManager()) << x.Error();
        }
        test::TempDir dir;
        test::LinkBuiltDemo();
        test::ChildProcess player({test::PlayerPath().string(), "--no-dialogs", "--mute", "demo.qrn", "windowed"}, {},
                                  {"SDL_VIDEODRIVER=x11"});
        ASSERT_TRUE(player.Started()) << player.StartError();
        const std::string id = test::FindWindowId("QUARN", [&] { return player.Running(); });
        ASSERT_FALSE(id.empty()) << player.Err();
        ASSERT_EQ(test::RunProcess({"xdotool", "mousemove", "--window", id, "320", "240"}).ExitCode, 0);

        // Shown once the menu plays, and still shown well after.
        std::string error;
        test::PointerLook look = test::PointerLook::Unknown;
        for (const auto end = std::chrono::steady_clock::now() + 20s;
             look != test::PointerLook::Shown && std::chrono::steady_clock::now() < end;) {
            std::this_thread::sleep_for(100ms);
            look = test::CurrentPointerLook(error);
        }
        EXPECT_EQ(look, test::PointerLook::Shown) << error;
        std::this_thread::sleep_for(1500ms);
        EXPECT_EQ(test::CurrentPointerLook(error), test::PointerLook::Shown) << error;

        ASSERT_EQ(test::RunProcess({"xdotool", "windowfocus", "--sync", id}).ExitCode, 0);
        ASSERT_EQ(test::RunProcess({"xdotool", "key", "Escape"}).ExitCode, 0);
        const test::RunResult end = player.Wait(10s);
        EXPECT_EQ(end.ExitCode, 0) << end.Ending() << "\n" << end.Err;
    }
}

}  // namespace
}  // namespace quarn
