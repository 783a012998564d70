// A script started from another folder: every kind of file it names that the current folder lacks
// is found beside the script, in play, --check and --lint; a program to EXECUTE is not; and a name
// the current folder has keeps meaning that file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "soft3d/Mesh.h"
#include "soft3d/MeshShapes.h"
#include "support/FfmpegFixtures.h"
#include "support/Files.h"
#include "support/Pictures.h"
#include "support/Player.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;

const std::string kEngine = "CREATEENGINE(USESOFTWARE,64,48,F,,NOFLIP,NOCAPTURE)\n";

// Packs files into a package with the package tool.
void Pack(const std::string& package, const std::vector<std::string>& files) {
    std::vector<std::string> argv{(fs::path(QUARN_BUILD_DIR) / "quarn-pack").string(), "create", package};
    argv.insert(argv.end(), files.begin(), files.end());
    const test::RunResult r = test::RunProcess(argv);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
}

// An executable shell script.
void WriteProgram(const fs::path& path, const std::string& body) {
    test::WriteText(path, "#!/bin/sh\n" + body + "\n");
    fs::permissions(path, fs::perms::owner_all);
}

// The player runs in elsewhere/ on the script show/show.qrn; the files the script names are made
// in show/ only.
class ScriptFolderProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory("show");
        fs::create_directory("elsewhere");
    }

    // A headless recorded run of 8 frames from elsewhere/, its sound into out.wav there.
    test::PlayerResult Play(const std::string& script, const std::vector<std::string>& options = {},
                            const test::Environment& env = {}) {
        test::WriteText("show/show.qrn", script);
        std::vector<std::string> args{"--headless", "--capture", "--frames", "8", "--audio-out", "out.wav"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back("../show/show.qrn");
        return test::RunPlayer(args, {.WorkDir = Elsewhere(), .Env = env});
    }

    static fs::path Elsewhere() { return fs::absolute("elsewhere"); }

    test::TempDir dir_;
};

// The loudest sample of a WAV file that --audio-out wrote.
int Peak(const test::Bytes& wav) {
    int peak = 0;
    for (size_t i = 44; i + 1 < wav.size(); i += 2) peak = std::max(peak, std::abs(int(int16_t(wav[i] | wav[i + 1] << 8))));
    return peak;
}

// How a case shows that its file was found, beyond a run that reports nothing: a picture that goes
// missing, a package, a mesh, an include and a font package are reported, but a sound or a video
// that is not there is silently left out, and a document is opened by another program.
enum class Seen { Quietly, InSound, InFrame, Opened };

struct Kind {
    const char* Name;
    std::function<void()> Make;  // its files, in show/
    std::string Script;
    Seen How;
};

std::vector<Kind> Kinds() {
    const std::vector<int16_t> noise = test::NoiseSamples(4410, 2, 7);
    const std::string image = "CREATEIMAGE(PIC,,pic.bmp,0,0,FALSE,VISIBLE,TRUE)\n";
    return {
        {"picture", [] { test::WriteSolidBmp("show/pic.bmp", 64, 48, {0, 200, 0}); }, kEngine + image, Seen::Quietly},
        {"package",
         [] {
             test::WriteSolidBmp("pic.bmp", 64, 48, {0, 200, 0});
             Pack("show/pics.vtr", {"pic.bmp"});
             fs::remove("pic.bmp");
         },
         kEngine + "CREATEIMAGE(PIC,pics.vtr,pic.bmp,0,0,FALSE,VISIBLE,TRUE)\n", Seen::Quietly},
        {"sound", [=] { test::WriteWav("show/a.wav", noise, 2, 44100); },
         kEngine + "CREATESOUND(S,a.wav,FALSE,NOLOOPED)\nPLAYSOUND(S)\n", Seen::InSound},
        {"music", [=] { test::EncodeSound("show/m.flac", noise, 2, 44100, {"-c:a", "flac"}); },
         kEngine + "CREATESOUND(M,m.flac,FALSE,NOLOOPED)\nPLAYSOUND(M)\n", Seen::InSound},
        {"video",
         [] { test::MakeFourColours("show/four.avi", {"-c:v", "rawvideo", "-pix_fmt", "bgr24"}, 10, false); },
         kEngine + "CREATEANIM(V,four.avi,0,0,0,0,FALSE,FALSE)\nPLAYANIM(V)\n", Seen::InFrame},
        {"mesh", [] { test::WriteBytes("show/cube.3d", soft3d::EncodeMesh(soft3d::MakeCube(20))); },
         kEngine + "CREATE3DOBJ(CUBE,,cube.3d,,,WIRED,SPHERE,32,24,1,FALSE,VISIBLE)\n", Seen::Quietly},
        {"include", [] { test::WriteText("show/inc.qrn", "NOTHING\n"); }, kEngine + "$I inc.qrn\n", Seen::Quietly},
        {"font package", [] { test::WriteBlockFontPackage("show/fonts.vtr"); },
         "CREATEENGINE(USESOFTWARE,64,48,F,fonts.vtr,NOFLIP,NOCAPTURE)\nCREATETEXT(T,\"A\",0,0,60,20,CURRIER12)\n",
         Seen::Quietly},
        {"WINOPEN document", [] { test::WriteText("show/doc.txt", "a document"); }, kEngine + "WINOPEN(doc.txt)\n",
         Seen::Opened},
    };
}

TEST_F(ScriptFolderProcessTest, EveryKindOfFileIsFoundBesideTheScriptInPlayCheckAndLint) {
    // The desktop's opener stands in: it writes down what it was asked to open.
    fs::create_directory("bin");
    WriteProgram("bin/xdg-open", "printf '%s' \"$1\" > \"$OPENED\"");
    const fs::path opened = fs::absolute("opened.txt");
    const test::Environment env{"PATH=" + fs::absolute("bin").string() + ":" + std::getenv("PATH"),
                                "OPENED=" + opened.string()};

    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.Name);
        fs::remove_all("show");
        fs::create_directory("show");
        k.Make();
        const test::PlayerResult run = Play(k.Script, {}, env);
        EXPECT_EQ(run.ExitCode, 0) << run.Ending();
        EXPECT_EQ(run.Err, "");
        switch (k.How) {
            case Seen::Quietly:
                break;
            case Seen::InSound:
                EXPECT_GT(Peak(test::ReadBytes(Elsewhere() / "out.wav")), 1000);
                break;
            case Seen::InFrame:
                ASSERT_EQ(run.Frames.size(), 8u);
                EXPECT_EQ(test::PixelAt(test::ReadFrame(Elsewhere() / run.Frames.back()), 32, 24).R, 200);
                break;
            case Seen::Opened: {
                ASSERT_TRUE(test::WaitForFile(opened));
                const test::Bytes target = test::ReadBytes(opened);
                EXPECT_TRUE(fs::equivalent(std::string(target.begin(), target.end()), "show/doc.txt"));
                fs::remove(opened);
                break;
            }
        }
        for (const char* mode : {"--check", "--lint"}) {
            const test::RunResult checked =
                test::RunProcess({test::PlayerPath().string(), mode, "../show/show.qrn"}, {.WorkDir = Elsewhere()});
            EXPECT_EQ(checked.ExitCode, 0) << mode << " " << checked.Ending() << "\n" << checked.Err;
            EXPECT_EQ(checked.Out + checked.Err, "") << mode;
        }
    }
}

TEST_F(ScriptFolderProcessTest, AProgramToExecuteIsNotLookedUpBesideTheScript) {
    const fs::path ran = fs::absolute("ran.txt");
    const test::Environment env{"RAN=" + ran.string()};
    const std::string script = kEngine + "EXECUTE(run.sh)\n";
    WriteProgram("show/run.sh", "touch \"$RAN\"");
    const test::PlayerResult beside = Play(script, {"--debug"}, env);
    EXPECT_EQ(beside.ExitCode, 0) << beside.Ending();
    // Played parameters are upper-cased; the program is looked for in any letter case.
    EXPECT_NE(beside.Err.find("EXECUTE RUN.SH: program not found"), std::string::npos) << beside.Err;
    // From the current folder it starts.
    WriteProgram("elsewhere/run.sh", "touch \"$RAN\"");
    const test::PlayerResult here = Play(script, {}, env);
    EXPECT_EQ(here.ExitCode, 0) << here.Ending();
    EXPECT_TRUE(test::WaitForFile(ran));
}

TEST_F(ScriptFolderProcessTest, ANameTheCurrentFolderHasMeansThatFile) {
    // Found there in another letter case, it still comes before the exact name beside the script.
    test::WriteSolidBmp("show/pic.bmp", 64, 48, {0, 200, 0});
    test::WriteSolidBmp("elsewhere/PIC.BMP", 64, 48, {200, 0, 0});
    const test::PlayerResult run = Play(kEngine + "CREATEIMAGE(PIC,,pic.bmp,0,0,FALSE,VISIBLE,TRUE)\nSHOWIMAGE(PIC,VISIBLE)\n");
    EXPECT_EQ(run.ExitCode, 0) << run.Ending();
    ASSERT_EQ(run.Frames.size(), 8u) << run.Err;
    EXPECT_EQ(test::PixelAt(test::ReadFrame(Elsewhere() / run.Frames.back()), 10, 10), (test::Rgb{200, 0, 0}));
}

}  // namespace
}  // namespace quarn
