// Every fenced example of README.md and docs/*.md is a row of one table, keyed by its page and its
// first line: the row runs the block and checks what the text around it promises, or says why it
// cannot run. A block without a row, or a row without its block, fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "ExampleRuns.h"
#include "FencedBlocks.h"
#include "support/FfmpegFixtures.h"
#include "support/Files.h"
#include "support/Pictures.h"
#include "support/VideoFiles.h"

namespace quarn::test {
namespace {

namespace fs = std::filesystem;

using Check = std::function<void(const FencedBlock&)>;

// One row of the examples' table, matched to a fenced block by File and Key together. A row either
// runs its block (Run set, NotRun empty) or explains why it cannot (Run empty, NotRun set). The
// coverage test checks that exactly one of the two holds for each row.
struct Row {
    std::string File;    // the page, from the top of the repository
    std::string Key;     // the block's first line (blanks as BlockKey makes them)
    Check Run;           // runs the block and checks it; empty when it cannot run
    std::string NotRun;  // why it cannot
};

// Builds a runnable row with an empty NotRun. Cannot, below, builds one with an empty Check, so
// Runnable leaves it out of the parameterised suite.
Row Runs(std::string file, std::string key, Check run) { return {std::move(file), std::move(key), std::move(run), ""}; }
Row Cannot(std::string file, std::string key, std::string why) {
    return {std::move(file), std::move(key), {}, std::move(why)};
}

// These are compared as strings with the page paths that Pages gives, so they must be written
// relative to the top of the repository, or the row finds no block.
const char* const kReadme = "README.md";
const char* const kReference = "docs/script-reference.md";

// ---- the pages' blocks ----

std::vector<fs::path> Pages() {
    // README.md is named directly because the walk below covers only the docs folder.
    std::vector<fs::path> pages{"README.md"};
    // directory_iterator does not recurse, so only pages lying directly in docs are read, and no
    // page in a subfolder of docs. Each path is made relative to SourcePath("") so that it
    // compares equal to strings such as kReference.
    for (const auto& entry : fs::directory_iterator(SourcePath("docs")))
        if (entry.path().extension() == ".md") pages.push_back(fs::relative(entry.path(), SourcePath("")));
    // directory_iterator gives no fixed order, so sorting keeps the order of the blocks, and
    // therefore which of two equal keys comes first, the same from run to run.
    std::sort(pages.begin(), pages.end());
    return pages;
}

// Each page's bytes are split into fenced blocks, and the relative page path is passed in as the
// file name, so that block.File compares equal to row.File.
std::vector<FencedBlock> AllBlocks() {
    std::vector<FencedBlock> blocks;
    for (const fs::path& page : Pages()) {
        const Bytes bytes = ReadBytes(SourcePath(page.string()));
        for (FencedBlock& b : FencedBlocks(std::string(bytes.begin(), bytes.end()), page.string()))
            blocks.push_back(std::move(b));
    }
    return blocks;
}

// ---- scripts played on the stage ----

const Rgb kBlack{0, 0, 0};

// The scene with the block in place of {} and, unless it opens its own, a 640 x 480 engine that
// redraws every frame (creation lines alone draw nothing, SETBUTTON shows at the next redraw).
std::string Scene(std::string scene, const FencedBlock& block) {
    // Only the first {} is replaced. Every scene in the table has one; without it, find returns
    // npos and replace throws std::out_of_range.
    scene.replace(scene.find("{}"), 2, block.Text);
    // The search covers the scene after the block has been put in, so a block that opens its own
    // engine (such as the 800 x 600 Spring Show row) keeps that engine. Otherwise the Stage engine
    // goes in front of any setup lines the scene has.
    if (scene.find("CREATEENGINE") == std::string::npos)
        scene = "CREATEENGINE(USESOFTWARE,640,480,Stage,,NOFLIP,NOCAPTURE)\nREDRAWALWAYS\n" + scene;
    return scene;
}

// Plays the block in the scene and, when it played to its end without a message, checks it.
Check Plays(std::string scene, PlayOptions options, std::function<void(const PlayedExample&)> expect) {
    // The lambda captures scene, options and expect by value, so the Check stays valid inside the
    // static table long after Plays has returned.
    return [=](const FencedBlock& block) {
        const std::string script = Scene(scene, block);
        SCOPED_TRACE(script);
        const PlayedExample p(script, options);
        // The ASSERTs return from the lambda, so expect runs only after a run that exited with 0,
        // printed no messages and recorded exactly options.Frames frames.
        ASSERT_EQ(p.Result().ExitCode, 0) << p.Result().Ending() << "\n" << p.Err();
        ASSERT_EQ(p.Messages(), "");
        ASSERT_EQ(p.FrameCount(), options.Frames);
        expect(p);
    };
}

// The move and the press share one frame, and the release comes one frame later. For example,
// Click(25, 88, 420) gives "25 move 88 420", "25 down left" and "26 up left".
std::string Click(int frame, int x, int y) {
    return std::to_string(frame) + " move " + std::to_string(x) + " " + std::to_string(y) + "\n" +
           std::to_string(frame) + " down left\n" + std::to_string(frame + 1) + " up left\n";
}

// The width of what is not black on a row.
int Drawn(const std::vector<Rgb>& row) {
    // This counts pixels that Near, with a tolerance of 8, does not match to black. Black gaps
    // between drawn pixels add nothing to the count.
    return int(std::count_if(row.begin(), row.end(), [](Rgb c) { return !Near(c, kBlack, 8); }));
}

// The box is half-open, [x0, x1) by [y0, y1], and each row is cut with iterators, so x1 must not
// be past the frame's width. For example, (24, 14, 624, 54) is the 600 x 40 box of TITLE.
bool AnyDrawn(const PlayedExample& p, int frame, int x0, int y0, int x1, int y1) {
    const Picture picture = p.Frame(frame);
    for (int y = y0; y < y1; ++y) {
        const std::vector<Rgb> row = RowOf(picture, y);
        if (Drawn({row.begin() + x0, row.begin() + x1}) > 0) return true;
    }
    return false;
}

// The mixed sound of a run, stereo frames from `from` to `to` seconds: its loudest sample.
int Loudest(const PlayedExample& p, double from, double to) {
    // The samples alternate left and right, so a time in seconds becomes an index as seconds ×
    // 44100 × 2. For example, 0.1 s starts at 8820. The end is clamped to the sample count, so a
    // short file gives 0 rather than a read past its end.
    const std::vector<int16_t> samples = FfmpegSamples((p.Folder() / "sound.wav").string());
    int loudest = 0;
    for (size_t i = size_t(from * 44100) * 2; i < std::min(samples.size(), size_t(to * 44100) * 2); ++i)
        loudest = std::max(loudest, std::abs(int(samples[i])));
    return loudest;
}

// What the stand-in programs were given, once the detached programs have written that many lines.
std::string StandInLog(const PlayedExample& p, size_t lines) {
    const fs::path log = p.Folder() / "stand-ins.log";
    std::string text;
    // This polls every 50 ms for up to 10 s. A continue still runs the loop's sleep, so a log that
    // does not exist yet is waited for as well. Whatever was read last is returned, which may be
    // empty, so the caller's comparison shows what was actually seen.
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
        if (!fs::exists(log)) continue;
        const Bytes b = ReadBytes(log);
        text.assign(b.begin(), b.end());
        if (size_t(std::count(text.begin(), text.end(), '\n')) >= lines) break;
    }
    return text;
}

// The interval is half-open, and an empty optional counts as outside it. For example, WAIT(1500)
// passes from 1500 up to 1533 ms, within one frame of 100/3 ms.
bool Between(std::optional<int> value, int low, int high) { return value && *value >= low && *value < high; }

// ---- shell blocks ----

using Setup = std::function<void(const ShellExample&)>;

// Runs the block in a work folder that setup fills, with replaced texts replaced first, and checks
// it when every command succeeded.
Check Shell(Setup setup, std::function<void(const ShellExample&, const RunResult&)> expect,
            std::vector<std::pair<std::string, std::string>> replaced = {}) {
    // Each pair replaces every occurrence of its text before the next pair is applied. Each run
    // gets a fresh ShellExample, and an empty setup, as in the Shell({}, Quiet) rows, is skipped.
    return [=](const FencedBlock& block) {
        std::string text = block.Text;
        for (const auto& [from, to] : replaced)
            for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
        const ShellExample sh;
        if (setup) setup(sh);
        const RunResult r = sh.Run(text);
        // As in Plays, this ASSERT returns from the lambda, so expect sees only runs in which
        // every command succeeded.
        ASSERT_EQ(r.ExitCode, 0) << r.Ending() << "\n" << r.Out << r.Err;
        expect(sh, r);
    };
}

void QuickStart(const ShellExample& sh) { sh.CopyQuickStart(); }

// Packs the quick start's pictures into show.vtr, which the README's play row and
// QuickStartBallEdges both need. A failed ASSERT here returns only from this function; the test is
// marked failed and its caller goes on.
void PackedQuickStart(const ShellExample& sh) {
    sh.CopyQuickStart();
    ASSERT_EQ(sh.Run("quarn-pack create show.vtr sky.jpg ball.bmp go.bmp go-hover.bmp go-down.bmp").ExitCode, 0);
}

// No finding of --lint on standard output, and only the trace on standard error: no message.
void NoMessages(const RunResult& r) {
    // Each line of standard error must be a trace line, such as "show.qrn:5: play CURSORON". The
    // regex is anchored at the start of the line, so a message with any other shape fails.
    EXPECT_EQ(r.Out, "") << "--lint finds nothing";
    std::istringstream lines(r.Err);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(std::regex_search(line, std::regex(R"(^show\.qrn:\d+: (play|section|wait ended) )"))) << line;
}

// Ignores the work folder and standard output, and asks only for an empty standard error.
void Quiet(const ShellExample&, const RunResult& r) { EXPECT_EQ(r.Err, ""); }

// ---- the quick start ----

// The ball's left edge on its middle row in each frame of the quick start played with its clicks
// (-1 where no ball shows), from the lossless export, which holds the frames --capture writes.
std::vector<int> QuickStartBallEdges() {
    const ShellExample sh;
    PackedQuickStart(sh);
    // The export uses the quick start's clicks, and ffmpeg keeps one row per frame: 640 pixels
    // wide at y 232, as raw RGB24.
    const RunResult r = sh.Run(
        "quarn --export run.mkv --export-lossless --input clicks.txt show.qrn\n"
        "ffmpeg -v error -i run.mkv -vf crop=640:1:0:232 -f rawvideo -pix_fmt rgb24 rows.rgb\n");
    // EXPECT rather than ASSERT, so a failed export still returns whatever rows exist, and
    // ExpectTwoBounces then fails on the count of bounces.
    EXPECT_EQ(r.ExitCode, 0) << r.Ending() << r.Err;
    const Bytes rows = ReadBytes(sh.Work() / "rows.rgb");
    std::vector<int> edges;
    // Each frame's row takes 640 × 3 = 1920 bytes. An incomplete trailing chunk is skipped by the
    // loop's bound.
    for (size_t at = 0; at + 640 * 3 <= rows.size(); at += 640 * 3) {
        std::vector<Rgb> row;
        for (int x = 0; x < 640; ++x) row.push_back({rows[at + x * 3], rows[at + x * 3 + 1], rows[at + x * 3 + 2]});
        edges.push_back(BallEdge(row));
    }
    return edges;
}

// The quick start's promise: each click on GO sends the ball out to x = 500 and back out of sight,
// drawn in every frame on the way; nothing shows between the bounces.
void ExpectTwoBounces(const std::vector<int>& edges) {
    std::vector<std::pair<size_t, size_t>> bounces;  // [first, last] frames with the ball
    // A new pair starts at a frame with the ball when the previous frame had none, or at frame 0.
    // Any other frame with the ball extends the last pair, which then always exists. For example,
    // edges -1, -1, 0, 5, -1, 3 give [2, 3] and [5, 5].
    for (size_t i = 0; i < edges.size(); ++i)
        if (edges[i] >= 0 && (i == 0 || edges[i - 1] < 0))
            bounces.push_back({i, i});
        else if (edges[i] >= 0)
            bounces.back().second = i;
    ASSERT_EQ(bounces.size(), 2u) << "the ball shows in separate runs of frames, one per click";
    // The indexes count from 0, so index i is frame i + 1, as the trace below prints it.
    EXPECT_GT(bounces[0].first, 30u) << "no ball before the first click";
    EXPECT_GT(bounces[1].first, 150u) << "the second bounce follows the second click";
    for (const auto& [first, last] : bounces) {
        SCOPED_TRACE("the bounce from frame " + std::to_string(first + 1));
        // At least 85 frames, a little under the 90 that 3 s at 30 frames a second give.
        EXPECT_GE(last - first + 1, 85u) << "3 s of flight at 30 frames a second";
        // max_element returns the first maximum. The ball must not move back on the way to that
        // peak and must not move out again from it to the last frame, while a plateau at the peak
        // passes both checks.
        const auto peak = std::max_element(edges.begin() + long(first), edges.begin() + long(last) + 1);
        EXPECT_EQ(*peak, 502) << "the ball (its disc begins 2 pixels in) reaches x = 500";
        EXPECT_TRUE(std::is_sorted(edges.begin() + long(first), peak + 1)) << "out, without a step back";
        EXPECT_TRUE(std::is_sorted(peak, edges.begin() + long(last) + 1, std::greater<>())) << "and back";
        EXPECT_EQ(edges[last], 0) << "it leaves at the left edge";
    }
}

// ---- the table ----

const std::vector<Row>& Table() {
    // A function-local static, built once on first use, which both the coverage test and Runnable
    // read. Each Key must equal its block's first line exactly, including any trailing comment on
    // that line.
    static const std::vector<Row> rows = {
        // README.md
        Cannot(kReadme, "./run.sh # installs what is missing, builds the player (Release) and plays the bundled demo",
               "installs Debian packages and builds whole trees; ./test.sh is what runs this table, and CI runs it"),
        Cannot(
            kReadme,
            "./run.sh # or: cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release && cmake --build build/release",
            "builds a Release tree and installs with sudo apt; tests/desktop makes the .deb with cpack and checks it"),
        Runs(kReadme, "quarn show.qrn windowed # in a window; without WINDOWED it plays fullscreen",
             Shell(PackedQuickStart, Quiet, {{"/usr/share/quarn/demo", "build/release/demo"}})),
        Runs(kReadme, "CREATEENGINE(USESOFTWARE,640,480,My Show,,NOFLIP,NOCAPTURE)",
             [](const FencedBlock& block) {
                 // The whole block must equal docs/quickstart/show.qrn byte for byte, so the
                 // README's copy and the file cannot drift apart before the playback check runs.
                 EXPECT_EQ(block.Text, [] {
                     const Bytes b = ReadBytes(SourcePath("docs/quickstart/show.qrn"));
                     return std::string(b.begin(), b.end());
                 }()) << "the README shows docs/quickstart/show.qrn";
                 ExpectTwoBounces(QuickStartBallEdges());
             }),
        Runs(kReadme, "quarn-pack create show.vtr sky.jpg ball.bmp go.bmp go-hover.bmp go-down.bmp",
             Shell(QuickStart,
                   [](const ShellExample& sh, const RunResult& r) {
                       NoMessages(r);
                       EXPECT_NE(r.Err.find("show.qrn:5: play CURSORON"), std::string::npos) << "the trace" << r.Err;
                       const Streams video = ProbeStreams((sh.Work() / "show.mp4").string());
                       EXPECT_EQ(video.Video.Codec, "h264");
                       // More than 300 frames in show.mp4, while the --capture frames on disc stop
                       // at 90: frame 91 must not exist.
                       EXPECT_GT(video.Video.Frames, 300) << "both bounces and the tail";
                       for (const int n : {1, 90}) EXPECT_TRUE(fs::exists(sh.Work() / FrameName("MY SHOW", n))) << n;
                       EXPECT_FALSE(fs::exists(sh.Work() / FrameName("MY SHOW", 91)));
                       EXPECT_EQ(BallEdge(RowOf(ReadFrame(sh.Work() / FrameName("MY SHOW", 79)), 232)), 502)
                           << "the ball at x = 500 in frame 79";
                   })),
        Runs(kReadme, "quarn-pack create show.vtr --frame 64x64 walk.bmp logo.jpg --compress show.qrn Tiles=tiles.spr",
             Shell(
                 [](const ShellExample& sh) {
                     sh.CopyQuickStart();
                     // The files that the block's command names. walk.bmp is two 64-pixel frames
                     // wide, so --frame 64x64 has something to cut.
                     WriteSolidBmp(sh.Work() / "walk.bmp", 128, 64, {200, 40, 40});
                     fs::copy_file(SourcePath("tests/data/media/flat-red-16x8.jpg"), sh.Work() / "logo.jpg");
                     WriteBytes(sh.Work() / "tiles.spr", {2, 0, 1, 0, 1, 2, 3, 4});
                 },
                 [](const ShellExample& sh, const RunResult& r) {
                     // Each packed entry, including the one renamed Tiles, must appear in the
                     // listing on standard output.
                     for (const char* entry : {"walk.bmp", "logo.jpg", "show.qrn", "Tiles"})
                         EXPECT_NE(r.Out.find(entry), std::string::npos) << entry << " is listed\n" << r.Out;
                     // The copy.qrn that the block writes must match show.qrn byte for byte.
                     EXPECT_EQ(ReadBytes(sh.Work() / "copy.qrn"), ReadBytes(sh.Work() / "show.qrn"));
                 })),
        Cannot(kReadme,
               "bench/pacing.sh build/release # the idle menu, the 3D section and the video section, 10 s each",
               "a benchmark of a real window; e2e_window_test's PacingBenchmark runs it on this build"),
        Cannot(kReadme,
               "bench/export.sh build/release # the demo's tour to MP4 and WebM, and ffmpeg on the same frames",
               "a benchmark of a Release build against the ffmpeg command line: minutes of encoding"),
        Runs(kReadme, "cd build/release/demo && ../quarn demo.qrn windowed", Shell({}, Quiet)),
        Runs(kReadme, "cd build/release/demo/accel && ../../quarn accel.qrn windowed", Shell({}, Quiet)),
        Cannot(kReadme,
               "tools/fuzz.sh --smoke # every harness on its seeds and past findings, then a few thousand mutations",
               "needs the clang fuzzing build; ./test.sh runs the smoke after the tests"),

        // docs/script-reference.md: each block in a scene of its own on the stage's files.
        Runs(kReference, "// The menu of a small show.",
             Plays("{}", {.Frames = 70, .Input = Click(25, 88, 420)},
                   [](const PlayedExample& p) {
                       // As these checks use it, frame 0 is the last frame recorded: the checks
                       // paired with "after" or "again" read frame 0, and the earlier ones read
                       // frames with numbers.
                       EXPECT_EQ(p.Entered("FIRST"), 1) << "a click on GO calls FIRST";
                       const Rgb sky{56, 88, 160};
                       EXPECT_TRUE(Near(p.Pixel(20, 300, 100), sky)) << "the sky before";
                       EXPECT_EQ(p.Pixel(40, 300, 100), kBlack) << "cleared for a second";
                       EXPECT_TRUE(Near(p.Pixel(0, 300, 100), sky)) << "the sky again after the return";
                   })),
        Runs(kReference, "CREATEENGINE(USESOFTWARE,800,600,Spring Show,,NOFLIP,NOCAPTURE)",
             Plays("{}", {.Frames = 2},
                   [](const PlayedExample& p) {
                       // Capture files are named by the upper-cased caption followed by a
                       // six-digit frame number, starting from 1.
                       EXPECT_EQ(p.Result().Frames[0], "SPRING SHOW000001.bmp") << "the caption, upper-cased";
                       EXPECT_EQ(p.Frame(1).Width, 800);
                   })),
        Runs(kReference, "CREATEBACKGROUND(show.vtr,sky.jpg)",
             Plays("{}", {.Frames = 2},
                   [](const PlayedExample& p) {
                       // One sample from the top row and one from the bottom row, with a tolerance
                       // of 16, because sky.jpg is a lossy JPEG.
                       EXPECT_TRUE(Near(p.Pixel(0, 320, 2), {30, 60, 140}, 16)) << p.Pixel(0, 320, 2);
                       EXPECT_TRUE(Near(p.Pixel(0, 320, 477), {180, 210, 240}, 16)) << p.Pixel(0, 320, 477);
                   })),
        Runs(kReference, "CREATEIMAGE(LOGO,show.vtr,logo.bmp,34,26,SPRITE,VISIBLE,MUSTCLEAR)",
             Plays("{}", {.Frames = 2},
                   [](const PlayedExample& p) {
                       EXPECT_TRUE(Near(p.Pixel(0, 54, 36), StageColours::Logo));
                       // A pixel just above and to the left of the logo's corner at 34,26 stays
                       // black.
                       EXPECT_EQ(p.Pixel(0, 30, 22), kBlack);
                   })),
        Runs(kReference,
             "CREATEBUTTON(NEXT,show.vtr,next-n.bmp,next-h.bmp,next-p.bmp,520,420,255,VISIBLE,ENABLED,PAGE2)",
             Plays("{}[PAGE2]\nRETURN\n", {.Frames = 20, .Input = Click(10, 540, 430)},
                   [](const PlayedExample& p) {
                       EXPECT_TRUE(Near(p.Pixel(5, 540, 430), StageColours::Next));
                       EXPECT_EQ(p.Entered("PAGE2"), 1) << "a click calls the section";
                   })),
        Runs(kReference, "CREATETEXT(TITLE,\"Welcome, dear guests\",24,14,600,40,ARIAL24)",
             Plays("{}", {.Frames = 3},
                   [](const PlayedExample& p) {
                       EXPECT_TRUE(AnyDrawn(p, 0, 24, 14, 624, 54)) << "the title in its box";
                       EXPECT_TRUE(AnyDrawn(p, 0, 24, 60, 324, 260)) << "the story in its box";
                       EXPECT_FALSE(AnyDrawn(p, 0, 0, 262, 640, 480)) << "nothing below the boxes";
                   })),
        Runs(
            kReference, "CREATEANIM(CLIP,clip.avi,160,120,320,240,FALSE,LOOPED)",
            Plays(
                "{}WAIT(300)\nPLAYANIM(CLIP)\n", {.Frames = 20, .Media = true},
                [](const PlayedExample& p) {
                    // Frame 5 is about 167 ms into the run, before the scene's WAIT(300) has let
                    // PLAYANIM start.
                    EXPECT_EQ(p.Pixel(5, 320, 240), kBlack) << "nothing shows before PLAYANIM";
                    EXPECT_TRUE(Near(p.Pixel(0, 470, 350), {200, 60, 40}, 24)) << "then the video, scaled to 320 x 240";
                })),
        Runs(kReference, "CREATESOUND(MUSIC,theme.ogg,FALSE,LOOPED)",
             Plays("{}PLAYSOUND(MUSIC)\nWAIT(500)\nSTOPSOUND(MUSIC)\nPLAYSOUND(CLICK)\n",
                   {.Frames = 30, .Media = true, .AudioOut = true},
                   [](const PlayedExample& p) {
                       // Times in seconds on the mixed track: the music until STOPSOUND at about
                       // 0.5 s, then CLICK, which is silent again by 0.7 s.
                       EXPECT_GT(Loudest(p, 0.1, 0.4), 4000) << "the music plays";
                       EXPECT_GT(Loudest(p, 0.55, 0.6), 4000) << "then the wave";
                       EXPECT_EQ(Loudest(p, 0.7, 0.9), 0) << "which is short";
                   })),
        Runs(kReference,
             "CREATE3DOBJ(PLANET,show.vtr,planet.3d,bands.bmp,shine.bmp,MULTITEXTMAP,SPHERE,545,250,1,FALSE,VISIBLE)",
             Plays("{}", {.Frames = 3},
                   [](const PlayedExample& p) {
                       EXPECT_NE(p.Pixel(0, 545, 250), kBlack) << "the object at its centre";
                       EXPECT_EQ(p.Pixel(0, 300, 250), kBlack);
                   })),
        Runs(kReference, "CREATEVAR(VISITS)",
             Plays("{}IFCALL(VISITS,=,,EMPTY)\n[EMPTY]\nRETURN\n", {.Frames = 3},
                   [](const PlayedExample& p) { EXPECT_EQ(p.Entered("EMPTY"), 1) << "empty at first"; })),
        Runs(kReference, "CALL(INTRO)",
             Plays("{}NOTHING\n[INTRO]\nRETURN\n", {.Frames = 3},
                   [](const PlayedExample& p) {
                       EXPECT_EQ(p.Entered("INTRO"), 1);
                       // Find gives a position in the trace, so this compares which line was
                       // traced first.
                       EXPECT_LT(p.Find("play RETURN"), p.Find("play NOTHING")) << "back after the CALL";
                   })),
        Runs(kReference, "JUMP(MENU)",
             Plays("{}NOTHING\n[MENU]\nWAIT(0)\n", {.Frames = 3},
                   [](const PlayedExample& p) {
                       EXPECT_NE(p.Find("section MENU entered by a jump"), std::string::npos);
                       // npos: NOTHING after the JUMP is never played.
                       EXPECT_EQ(p.Find("play NOTHING"), std::string::npos) << "no coming back";
                   })),
        Runs(kReference, "REPEATEDCALL(BLINK,2)",
             Plays("{}NOTHING\n[BLINK]\nWAIT(0)\nRETURN\n", {.Frames = 10},
                   [](const PlayedExample& p) {
                       // The first call plus the 2 repeats makes 3 entries.
                       EXPECT_EQ(p.Entered("BLINK"), 3) << "called, then 2 more times";
                       EXPECT_NE(p.Find("play NOTHING"), std::string::npos);
                   })),
        Runs(kReference, "RETURN",
             Plays("CALL(PANEL)\nNOTHING\n[PANEL]\n{}", {.Frames = 3},
                   [](const PlayedExample& p) {
                       EXPECT_LT(p.Find("play RETURN"), p.Find("play NOTHING")) << "the caller goes on after the call";
                   })),
        Runs(kReference, "IFCALL(VISITS,=,1,WELCOME)",
             Plays("CREATEVAR(VISITS)\nSETVALUE(VISITS,1)\n{}[WELCOME]\nRETURN\n", {.Frames = 3},
                   [](const PlayedExample& p) { EXPECT_EQ(p.Entered("WELCOME"), 1); })),
        Runs(kReference, "SETVALUE(VISITS,1)",
             Plays("CREATEVAR(VISITS)\n{}IFCALL(VISITS,=,2,TWO)\n[TWO]\nRETURN\n", {.Frames = 3},
                   [](const PlayedExample& p) { EXPECT_EQ(p.Entered("TWO"), 1) << "VISITS became 2"; })),
        Runs(kReference, "WAIT(1500)",
             Plays("{}NOTHING\n", {.Frames = 50},
                   [](const PlayedExample& p) {
                       // The wait must end within one frame of its 1500 ms.
                       EXPECT_TRUE(Between(p.WaitEndedAt("WAIT(1500)"), 1500, 1534)) << p.Err();
                       EXPECT_NE(p.Find("play NOTHING"), std::string::npos);
                   })),
        Runs(kReference, "MOVEIMAGE(BALL,300,200,800)",
             Plays("CREATEIMAGE(BALL,show.vtr,ball.bmp,0,200,SPRITE,VISIBLE,MUSTCLEAR)\n{}", {.Frames = 30},
                   [](const PlayedExample& p) {
                       // WAITFOR(BALL) is not in the scene, so it must be one of the block's later
                       // lines.
                       EXPECT_TRUE(Between(p.WaitEndedAt("WAITFOR(BALL)"), 800, 834)) << p.Err();
                       EXPECT_EQ(BallEdge(p.Row(0, 232)), 302) << "the ball at x = 300";
                   })),
        Runs(kReference, "WAITFORPOS(MUSIC,50000000)",
             Plays("CREATESOUND(MUSIC,theme.ogg,FALSE,LOOPED)\nPLAYSOUND(MUSIC)\n{}", {.Frames = 165, .Media = true},
                   [](const PlayedExample& p) {
                       // 50000000 in units of 100 ns is 5 s, so the wait must end between 5000 and
                       // 5100 ms. 165 frames of 100/3 ms give 5.5 s of play.
                       EXPECT_TRUE(Between(p.WaitEndedAt("WAITFORPOS(MUSIC,50000000)"), 5000, 5100)) << p.Err();
                   })),
        Runs(kReference, "ENDPART",
             Plays("CREATEVAR(PART)\nSETVALUE(PART,1)\n{}IFCALL(PART,=,1,SECOND)\n[SECOND]\nWAIT(0)\n", {.Frames = 5},
                   [](const PlayedExample& p) {
                       EXPECT_EQ(p.Entered("SECOND"), 1) << "the next part, with the variable";
                   })),
        Runs(kReference, "EXECUTE(xcalc)",
             Plays("{}", {.Frames = 3},
                   [](const PlayedExample& p) {
                       // The trace is the program's name, a blank and then a newline; the log
                       // waits for one line.
                       EXPECT_EQ(StandInLog(p, 1), "xcalc \n") << "the program, found in any letter case";
                   })),
        Runs(kReference, "WINOPEN(http://example.org/)",
             Plays("{}", {.Frames = 3},
                   [](const PlayedExample& p) {
                       std::istringstream log(StandInLog(p, 2));
                       std::set<std::string> opened;  // the two openers run side by side
                       for (std::string line; std::getline(log, line);) opened.insert(line);
                       EXPECT_EQ(opened, (std::set<std::string>{"xdg-open HTTP://EXAMPLE.ORG/", "xdg-open manual.pdf"}))
                           << "the desktop's program opens the address and the document, found in any letter case";
                   })),
        Runs(kReference, "CLEAR($001F001F)",
             Plays("{}", {.Frames = 2},
                   [](const PlayedExample& p) {
                       // $001F holds the full 5-bit blue, and 31 widened to 8 bits is 248.
                       EXPECT_TRUE(Near(p.Pixel(0, 10, 10), {0, 0, 248}, 8)) << p.Pixel(0, 10, 10);
                   })),
        Runs(kReference, "LOADBACKGROUND(show.vtr,studio.bmp)",
             Plays("{}", {.Frames = 2},
                   [](const PlayedExample& p) {
                       EXPECT_TRUE(Near(p.Pixel(0, 10, 10), StageColours::Studio)) << p.Pixel(0, 10, 10);
                   })),
        Runs(kReference, "[ABOUT]",
             Plays("CREATEIMAGE(BALL,show.vtr,ball.bmp,-64,200,SPRITE,VISIBLE,MUSTCLEAR)\nCALL(ABOUT)\n{}"
                   "SETIMAGEPOS(BALL,300,200,VISIBLE)\n",
                   {.Frames = 3},
                   [](const PlayedExample& p) {
                       // The SETIMAGEPOS line is appended after the block, so it runs in ABOUT,
                       // and the ball moves from -64 to 300, which gives an edge of 302.
                       EXPECT_EQ(BallEdge(p.Row(0, 232)), 302) << "the caller's ball, moved, is drawn";
                   })),
        Runs(
            kReference, "FREE(INTRO)",
            Plays(
                "CREATEIMAGE(INTRO,show.vtr,logo.bmp,100,100,SPRITE,VISIBLE,MUSTCLEAR)\nWAIT(0)\n{}WAIT(200)\nCLEAR(0)\n",
                {.Frames = 12},
                [](const PlayedExample& p) {
                    // Frame 3 is after FREE and before the scene's WAIT(200) has ended and
                    // CLEAR(0) has run.
                    EXPECT_TRUE(Near(p.Pixel(3, 110, 105), StageColours::Logo)) << "what it drew stays";
                    EXPECT_EQ(p.Pixel(0, 110, 105), kBlack) << "until the background is painted again";
                })),
        Runs(kReference, "SETIMAGEPOS(BALL,-64,330,VISIBLE,255)",
             Plays("CREATEIMAGE(BALL,show.vtr,ball.bmp,300,330,SPRITE,VISIBLE,MUSTCLEAR)\nWAIT(0)\n{}", {.Frames = 4},
                   [](const PlayedExample& p) {
                       EXPECT_EQ(BallEdge(p.Row(1, 362)), 302);
                       // At x = -64, the 64-pixel ball is fully off the left edge.
                       EXPECT_EQ(BallEdge(p.Row(0, 362)), -1) << "placed out of sight";
                   })),
        Runs(kReference, "SHOWIMAGE(GLASS,VISIBLE,190)",
             Plays("CREATEIMAGE(GLASS,show.vtr,glass.bmp,100,100,NOSPRITE,INVISIBLE,MUSTCLEAR)\n{}", {.Frames = 3},
                   [](const PlayedExample& p) {
                       EXPECT_TRUE(Near(p.Pixel(0, 120, 120), {185, 185, 185}, 16)) << p.Pixel(0, 120, 120);
                   })),
        Runs(kReference, "SETIMAGEANIM(COIN,64,64,70,OFF,OFF)",
             Plays("CREATEIMAGE(COIN,show.vtr,coin.bmp,100,100,SPRITE,VISIBLE,MUSTCLEAR)\n{}", {.Frames = 12},
                   [](const PlayedExample& p) {
                       std::set<uint16_t> shown;
                       // Compared as 5-6-5 values so that differences in widening do not matter.
                       // Frames 2 to 12 must show both frames of the sheet and nothing else.
                       for (int n = 2; n <= 12; ++n) shown.insert(Rgb565(p.Pixel(n, 132, 132)));
                       EXPECT_EQ(shown, (std::set<uint16_t>{Rgb565(StageColours::CoinA), Rgb565(StageColours::CoinB)}))
                           << "both frames of the sheet, in turn";
                       EXPECT_EQ(p.Pixel(0, 180, 132), kBlack) << "one 64-pixel frame at a time";
                   })),
        Runs(kReference, "MOVEIMAGE(BALL,110,390,700)",
             Plays(
                 "CREATEIMAGE(BALL,show.vtr,ball.bmp,0,390,SPRITE,VISIBLE,MUSTCLEAR)\n"
                 "CREATEIMAGE(PHOTO,show.vtr,photo.bmp,300,50,NOSPRITE,VISIBLE,MUSTCLEAR)\nSHOWIMAGE(PHOTO,VISIBLE,0)\n"
                 "CREATEIMAGE(CARD,show.vtr,card.bmp,400,300,NOSPRITE,VISIBLE,MUSTCLEAR)\n{}",
                 {.Frames = 40},
                 [](const PlayedExample& p) {
                     // The ball, the photo and the card are checked only in the last frame, apart
                     // from one earlier look at the photo.
                     EXPECT_EQ(BallEdge(p.Row(0, 422)), 112) << "the ball at 110,390";
                     EXPECT_TRUE(Near(p.Pixel(0, 340, 80), StageColours::Photo)) << "the photo opaque";
                     EXPECT_LT(p.Pixel(10, 340, 80).G, 150) << "after fading in";
                     EXPECT_TRUE(Near(p.Pixel(0, 175, 245), StageColours::Card)) << "the card 120 x 120 at 60,130";
                     EXPECT_EQ(p.Pixel(0, 420, 320), kBlack);
                 })),
        Runs(kReference, "SETBUTTON(NEXT,ENABLED,VISIBLE,FALSE)",
             Plays("CREATEBUTTON(NEXT,show.vtr,next-n.bmp,next-h.bmp,next-p.bmp,520,420,255,INVISIBLE,DISABLED,PAGE2)\n"
                   "WAIT(0)\n{}[PAGE2]\nRETURN\n",
                   {.Frames = 20, .Input = Click(10, 540, 430)},
                   [](const PlayedExample& p) {
                       EXPECT_EQ(p.Pixel(1, 540, 430), kBlack);
                       EXPECT_TRUE(Near(p.Pixel(5, 540, 430), StageColours::Next)) << "visible";
                       // The button started disabled, so the click in frame 10 counts only because
                       // the block enabled it.
                       EXPECT_EQ(p.Entered("PAGE2"), 1) << "enabled and not held down";
                   })),
        Runs(kReference, "MOVEBUTTON(MPICTURES,44,148,450)",
             Plays("CREATEBUTTON(MPICTURES,show.vtr,next-n.bmp,,,300,148,255,VISIBLE,ENABLED,RETURN)\n"
                   "CREATEBUTTON(MQUIT,show.vtr,next-n.bmp,,,300,300,255,VISIBLE,ENABLED,RETURN)\n{}",
                   {.Frames = 25},
                   [](const PlayedExample& p) {
                       EXPECT_TRUE(Near(p.Pixel(0, 54, 158), StageColours::Next)) << "moved";
                       EXPECT_EQ(p.Pixel(0, 310, 158), kBlack);
                       EXPECT_TRUE(Near(p.Pixel(1, 310, 310), StageColours::Next));
                       // MQUIT is visible in frame 1 and gone by the end.
                       EXPECT_EQ(p.Pixel(0, 310, 310), kBlack) << "faded out";
                   })),
        Runs(kReference, "SHOWTEXT(STEP1,VISIBLE)",
             Plays("CREATETEXT(STEP1,\"Step one\",24,14,300,40,ARIAL24)\nSHOWTEXT(STEP1,INVISIBLE)\nWAIT(100)\n{}",
                   {.Frames = 8},
                   [](const PlayedExample& p) {
                       // Frame 2 is still inside the scene's WAIT(100), before the block shows the
                       // text.
                       EXPECT_FALSE(AnyDrawn(p, 2, 24, 14, 324, 54));
                       EXPECT_TRUE(AnyDrawn(p, 0, 24, 14, 324, 54));
                   })),
        Runs(kReference, "MOVETEXT(CODE,36,372,800)",
             Plays("CREATETEXT(CODE,\"10 PRINT\",300,100,200,30,CURRIER12)\n{}", {.Frames = 30},
                   [](const PlayedExample& p) {
                       // The text is still in its first box in frame 1; by the end that box is
                       // empty and the text has moved to the new one.
                       EXPECT_TRUE(AnyDrawn(p, 1, 300, 100, 500, 130));
                       EXPECT_FALSE(AnyDrawn(p, 0, 300, 100, 500, 130));
                       EXPECT_TRUE(AnyDrawn(p, 0, 36, 372, 236, 402)) << "moved with its box";
                   })),
        Runs(kReference, "PLAYANIM(CLIP)",
             Plays("CREATEANIM(CLIP,clip.avi,160,120,0,0,FALSE,NOLOOPED)\n{}", {.Frames = 135, .Media = true},
                   [](const PlayedExample& p) {
                       EXPECT_TRUE(Near(p.Pixel(2, 192, 144), {200, 60, 40}, 24)) << "the video at its place";
                       EXPECT_TRUE(Near(p.Pixel(65, 32, 24), {48, 80, 208}, 24)) << "moved to 0,0 in 2 s";
                       // WAITFOR(CLIP) is not in the scene, so it comes from the block's later
                       // lines. The clip's end is taken as lying between 3900 and 4200 ms.
                       EXPECT_TRUE(Between(p.WaitEndedAt("WAITFOR(CLIP)"), 3900, 4200)) << "its 4 s end" << p.Err();
                   })),
        Runs(kReference, "CREATESOUND(MELODY,melody.wav,FALSE,LOOPED)",
             Plays("{}", {.Frames = 120, .Media = true, .AudioOut = true},
                   [](const PlayedExample& p) {
                       EXPECT_GT(Loudest(p, 0.1, 2.9), 4000) << "3 s of the looped wave";
                       // Sound at 2 s shows that the 1 s wave has looped.
                       EXPECT_GT(Loudest(p, 2.0, 2.9), 4000) << "past its 1 s";
                       EXPECT_EQ(Loudest(p, 3.1, 3.9), 0) << "then it stops";
                   })),
        Runs(kReference, "SHOW3DOBJ(PLANET,,,,,2000,VISIBLE)",
             Plays(
                 "CREATE3DOBJ(PLANET,show.vtr,planet.3d,bands.bmp,shine.bmp,TEXTMAP,SPHERE,545,250,1,FALSE,INVISIBLE)\n"
                 "WAIT(0)\n{}",
                 {.Frames = 4},
                 [](const PlayedExample& p) {
                     // Frame 1 is before the block's SHOW3DOBJ has drawn anything.
                     EXPECT_EQ(p.Pixel(1, 545, 250), kBlack);
                     EXPECT_NE(p.Pixel(0, 545, 250), kBlack) << "shown";
                 })),
        Runs(
            kReference, "ROT3DOBJBETA(COIN,0,6000,CONTINOUOS)",
            Plays("CREATE3DOBJ(COIN,show.vtr,planet.3d,bands.bmp,shine.bmp,TEXTMAP,SPHERE,320,240,1,FALSE,VISIBLE)\n{}",
                  {.Frames = 47},
                  [](const PlayedExample& p) {
                      const int before = Drawn(p.Row(1, 240)), later = Drawn(p.Row(46, 240));
                      // The drawn width must shrink below three quarters. For example, a width of
                      // 100 before needs 74 or less later.
                      EXPECT_LT(later * 4, before * 3)
                          << "a quarter turn shows the bar end on: " << before << " " << later;
                  })),
        Runs(kReference, "ZOOM3D(COIN,300,700)",
             Plays("CREATE3DOBJ(COIN,show.vtr,planet.3d,bands.bmp,shine.bmp,TEXTMAP,SPHERE,320,240,1,FALSE,VISIBLE)\n"
                   "WAIT(0)\n{}",
                   {.Frames = 30},
                   [](const PlayedExample& p) {
                       const int before = Drawn(p.Row(1, 240)), after = Drawn(p.Row(0, 240));
                       // The drawn width must grow by more than a quarter. For example, a width of
                       // 80 before needs 101 or more after.
                       EXPECT_GT(after * 4, before * 5) << "zoomed in: " << before << " " << after;
                   })),
    };
    return rows;
}

// ---- the tests ----

std::string Name(const std::string& file, const std::string& key) { return file + ": " + key; }
// The same "page: first line" form is used for rows and for blocks, so the two sets in the
// coverage test compare directly.
std::string Name(const Row& row) { return Name(row.File, row.Key); }

TEST(DocsExamples, EveryFencedBlockHasItsRowAndEveryRowItsBlock) {
    std::set<std::string> rows, blocks;
    for (const Row& row : Table()) {
        // insert reports false for a name that is already present, which catches two rows for one
        // block.
        EXPECT_TRUE(rows.insert(Name(row)).second) << "two rows for " << Name(row);
        // !row.Run is true for an empty Check, so the two sides are equal exactly when only one of
        // Run and NotRun is set.
        EXPECT_EQ(!row.Run, !row.NotRun.empty()) << Name(row) << ": a row runs its block or says why it cannot";
    }
    for (const FencedBlock& block : AllBlocks()) {
        // Two blocks with the same first line on one page could not be told apart by a row.
        EXPECT_TRUE(blocks.insert(Name(block.File, block.Key)).second)
            << block.File << ":" << block.Line << ": two blocks begin with \"" << block.Key
            << "\"; make their first lines differ";
        // Checked against the rows' names only, so a Cannot row also counts as covering its block.
        EXPECT_TRUE(rows.count(Name(block.File, block.Key)))
            << block.File << ":" << block.Line << ": the block beginning \"" << block.Key
            << "\" has no row in the examples' table (tests/e2e/docs/DocsExamplesTest.cpp)";
    }
    // The reverse direction: a row whose block has been removed or reworded on its page fails
    // here.
    for (const std::string& row : rows)
        EXPECT_TRUE(blocks.count(row)) << "the examples' table has a row for a block that is gone: " << row;
}

// Lets gtest print a Row parameter by its name instead of dumping its bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << Name(row); }

class DocsExample : public testing::TestWithParam<Row> {};

TEST_P(DocsExample, RunsAndDoesWhatItsTextSays) {
    const Row& row = GetParam();
    // Every test reads all the pages again and takes the first block that matches. Duplicates are
    // left to the coverage test to report.
    const std::vector<FencedBlock> blocks = AllBlocks();
    const auto block = std::find_if(blocks.begin(), blocks.end(),
                                    [&](const FencedBlock& b) { return b.File == row.File && b.Key == row.Key; });
    ASSERT_NE(block, blocks.end()) << "no block for " << Name(row);
    SCOPED_TRACE(block->File + ":" + std::to_string(block->Line));
    // Run is never empty here, because Runnable admits only rows that have a Check.
    row.Run(*block);
}

// Called when the suite is instantiated, so the table is built before any test runs.
std::vector<Row> Runnable() {
    std::vector<Row> rows;
    std::copy_if(Table().begin(), Table().end(), std::back_inserter(rows), [](const Row& r) { return bool(r.Run); });
    return rows;
}

// A test name from the page and the block's first line: letters and digits, the rest one '_'.
std::string TestName(const testing::TestParamInfo<Row>& info) {
    // For example, "docs/script-reference.md" with "CALL(INTRO)" gives
    // "script_reference_CALL_INTRO". The stem drops the folder and ".md", and each run of other
    // characters becomes one '_', with none at the start.
    std::string name;
    for (const char c : fs::path(info.param.File).stem().string() + "_" + info.param.Key)
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    while (!name.empty() && name.back() == '_') name.pop_back();
    // Trailing runs are removed by the loop above, so a key that ends in ')' adds no '_'.
    return name;
}

// Only runnable rows become parameters, and each test is named by TestName.
INSTANTIATE_TEST_SUITE_P(Table, DocsExample, testing::ValuesIn(Runnable()), TestName);

}  // namespace
}  // namespace quarn::test
