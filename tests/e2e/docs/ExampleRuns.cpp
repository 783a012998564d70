#include "ExampleRuns.h"

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "pack/PackTool.h"
#include "support/FfmpegFixtures.h"
#include "support/Files.h"

namespace quarn::test {

namespace fs = std::filesystem;

namespace {

void WritePicture(const fs::path& path, int w, int h, Rgb left, Rgb right) {
    // Pixels are packed row after row, three bytes each in B, G, R order; with w = 128, columns
    // 0–63 take left and 64–127 take right.
    std::vector<uint8_t> rows(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = x < w / 2 ? left : right;
            uint8_t* p = &rows[(size_t(y) * w + x) * 3];
            p[0] = c.B, p[1] = c.G, p[2] = c.R;
        }
    if (!WriteBmp24(path.string(), w, h, rows.data())) throw std::runtime_error("cannot write " + path.string());
}

// A box 100 long in x and 30 in y and z, centred on the origin: turned about the vertical axis
// it shows a different width.
void WriteBarMesh(const fs::path& path) {
    const int16_t v[8][3] = {{-50, -15, -15}, {50, -15, -15}, {50, 15, -15}, {-50, 15, -15},
                             {-50, -15, 15},  {50, -15, 15},  {50, 15, 15},  {-50, 15, 15}};
    // Face entries are 1-based indices into v, so they run from 1 to 8.
    const int16_t f[12][3] = {{1, 2, 3}, {1, 3, 4}, {5, 7, 6}, {5, 8, 7}, {1, 5, 6}, {1, 6, 2},
                              {4, 3, 7}, {4, 7, 8}, {1, 4, 8}, {1, 8, 5}, {2, 6, 7}, {2, 7, 3}};
    Bytes bytes;
    // Each value goes out little-endian, low byte first, so -50 becomes 0xCE 0xFF.
    auto put = [&](int16_t n) { bytes.push_back(uint8_t(n)), bytes.push_back(uint8_t(uint16_t(n) >> 8)); };
    // The header holds the counts 8 and 12, followed by 24 coordinates and 36 indices: 62 values,
    // or 124 bytes.
    put(8), put(12);
    for (const auto& p : v) put(p[0]), put(p[1]), put(p[2]);
    for (const auto& t : f) put(t[0]), put(t[1]), put(t[2]);
    WriteBytes(path, bytes);
}

std::vector<int16_t> Tone(double seconds) {
    // Interleaved stereo at 44100 Hz, so one second gives 88200 samples and Tone(0.1) gives 8820.
    std::vector<int16_t> samples(size_t(seconds * 44100) * 2);
    // i / 2 is the frame index, so both channels share a value; the sign flips every 50 frames,
    // giving a ±8000 square wave with a 100-frame period.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(((i / 2) / 50) % 2 ? 8000 : -8000);
    return samples;
}

// A program on the PATH that appends its arguments to stand-ins.log in the folder it runs in.
void WriteStandIn(const fs::path& path, const fs::path& log) {
    WriteText(path, "#!/bin/sh\necho \"$(basename \"$0\") $*\" >> '" + log.string() + "'\n");
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// The built player for examples: --no-dialogs, and a run that would open a window plays 60
// frames headless instead.
void WritePlayerStandIn(const fs::path& path) {
    const std::string real = PlayerPath().string();
    // Each argument is matched against "windowed" in any letter case; on a match the real player
    // runs headless for 60 frames with all the original arguments. exec makes the player's exit
    // status the script's own.
    WriteText(path,
              "#!/bin/sh\n"
              "for a in \"$@\"; do case \"$a\" in [Ww][Ii][Nn][Dd][Oo][Ww][Ee][Dd])\n"
              "  exec '" +
                  real +
                  "' --no-dialogs --headless --frames 60 \"$@\";; esac; done\n"
                  "exec '" +
                  real + "' --no-dialogs \"$@\"\n");
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// Only the top level is linked, and only files that have an extension other than .cmake;
// create_symlink throws if a name already exists in to.
void LinkFilesOf(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from))
        if (entry.is_regular_file() && entry.path().has_extension() && entry.path().extension() != ".cmake")
            fs::create_symlink(entry.path(), to / entry.path().filename());
}

std::string PathWith(const fs::path& bin) {
    const char* path = std::getenv("PATH");
    return "PATH=" + bin.string() + ":" + (path ? path : "/usr/bin:/bin");
}

}  // namespace

fs::path SourcePath(const std::string& relative) { return fs::path(QUARN_SOURCE_DIR) / relative; }

void MakeStage(const fs::path& folder, bool media) {
    const fs::path quick = SourcePath("docs/quickstart");
    // The pack tool takes the command, then the archive, then each input file; the flat pictures
    // below must be written before packing reads them.
    std::vector<std::string> entries{"create", (folder / "show.vtr").string()};
    for (const char* name : {"sky.jpg", "ball.bmp", "go.bmp", "go-hover.bmp", "go-down.bmp"})
        entries.push_back((quick / name).string());
    const struct {
        const char* name;
        int w, h;
        Rgb colour;
    } flat[] = {{"logo.bmp", 40, 20, StageColours::Logo},       {"next-n.bmp", 60, 30, StageColours::Next},
                {"next-h.bmp", 60, 30, StageColours::Next},     {"next-p.bmp", 60, 30, StageColours::Next},
                {"studio.bmp", 640, 480, StageColours::Studio}, {"photo.bmp", 80, 60, StageColours::Photo},
                {"card.bmp", 40, 40, StageColours::Card},       {"glass.bmp", 40, 40, StageColours::Glass},
                {"bands.bmp", 256, 256, StageColours::Studio},  {"shine.bmp", 256, 256, StageColours::Glass}};
    for (const auto& p : flat) {
        WriteSolidBmp(folder / p.name, p.w, p.h, p.colour);
        entries.push_back((folder / p.name).string());
    }
    WritePicture(folder / "coin.bmp", 128, 64, StageColours::CoinA, StageColours::CoinB);
    WriteBarMesh(folder / "planet.3d");
    for (const char* name : {"coin.bmp", "planet.3d"}) entries.push_back((folder / name).string());
    std::ostringstream out, err;
    // A nonzero exit throws, carrying the tool's stderr.
    if (RunPackTool(entries, out, err) != 0) throw std::runtime_error("cannot pack the stage: " + err.str());
    // These files and the Res link are made after packing, so they sit beside the archive rather
    // than inside it.
    WriteText(folder / "story.txt", "Once upon a time a ball flew over the sky,\nand back again.\n");
    WriteText(folder / "manual.pdf", "%PDF-1.4\n");
    fs::create_directory_symlink(fs::path(QUARN_BUILD_DIR) / "Res", folder / "Res");
    if (!media) return;
    // Media is written only when asked for.
    MakeFourColours((folder / "clip.avi").string(), {"-c:v", "mpeg4", "-q:v", "2", "-c:a", "pcm_s16le"});
    EncodeSound((folder / "theme.ogg").string(), Tone(6), 2, 44100, {"-c:a", "libvorbis"});
    WriteWav((folder / "melody.wav").string(), Tone(1), 2, 44100);
    WriteWav((folder / "click.wav").string(), Tone(0.1), 2, 44100);
}

PlayedExample::PlayedExample(const std::string& script, const PlayOptions& options) {
    MakeStage(dir_.Path, options.Media);
    const fs::path bin = dir_.Path / "bin";
    fs::create_directory(bin);
    for (const char* program : {"xdg-open", "xcalc"}) WriteStandIn(bin / program, dir_.Path / "stand-ins.log");
    WriteText(dir_.Path / "show.qrn", script);
    std::vector<std::string> args{"--headless",   "--capture", "--trace",
                                  "--no-dialogs", "--frames",  std::to_string(options.Frames)};
    if (!options.Input.empty()) {
        WriteText(dir_.Path / "clicks.txt", options.Input);
        // The input path is relative, which works because the player runs with the stage as its
        // working folder.
        args.insert(args.end(), {"--input", "clicks.txt"});
    }
    if (options.AudioOut) args.insert(args.end(), {"--audio-out", "sound.wav"});
    args.push_back("show.qrn");
    result_ = RunPlayer(args, {.WorkDir = dir_.Path, .Timeout = std::chrono::seconds(240), .Env = {PathWith(bin)}});
}

Picture PlayedExample::Frame(int frame) const {
    if (result_.Frames.empty()) throw std::runtime_error("the run recorded no frame");
    // Frame 0 means the last recorded frame; other numbers are 1-based, so Frame(1) reads index 0.
    // Too large a number makes at() throw, and a negative one wraps to a huge index and throws
    // too.
    const size_t index = frame == 0 ? result_.Frames.size() - 1 : size_t(frame - 1);
    return ReadFrame(dir_.Path / result_.Frames.at(index));
}

int PlayedExample::Entered(const std::string& section) const {
    const std::string text = "section " + section + " entered";
    int count = 0;
    // Each later search starts one past the previous match, so every occurrence in stderr is
    // counted.
    for (size_t at = Find(text); at != std::string::npos; at = result_.Err.find(text, at + 1)) ++count;
    return count;
}

std::optional<int> PlayedExample::WaitEndedAt(const std::string& command) const {
    // Only ( ) $ and . in the command are escaped to match literally; the first matching line's
    // milliseconds are returned, or nullopt if none matches.
    const std::regex line("wait ended at (\\d+) ms: " + std::regex_replace(command, std::regex(R"([()$.])"), "\\$&"));
    std::smatch m;
    if (!std::regex_search(result_.Err, m, line)) return std::nullopt;
    return std::stoi(m[1]);
}

std::string PlayedExample::Messages() const {
    std::istringstream lines(result_.Err);
    std::string messages;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("show.qrn:", 0) != 0) messages += line + "\n";
    return messages;
}

ShellExample::ShellExample() : work_(dir_.Path / "work"), bin_(dir_.Path / "bin") {
    fs::create_directories(work_ / "build" / "release");
    fs::create_directory(bin_);
    WritePlayerStandIn(bin_ / "quarn");
    fs::create_symlink(fs::path(QUARN_BUILD_DIR) / "quarn-pack", bin_ / "quarn-pack");
    WritePlayerStandIn(work_ / "build" / "release" / "quarn");
    LinkFilesOf(fs::path(QUARN_BUILD_DIR) / "demo", work_ / "build" / "release" / "demo");
    // accel needs its own call because LinkFilesOf does not recurse; the call before it creates
    // the parent demo folder.
    LinkFilesOf(fs::path(QUARN_BUILD_DIR) / "demo" / "accel", work_ / "build" / "release" / "demo" / "accel");
}

void ShellExample::CopyQuickStart() const {
    for (const auto& entry : fs::directory_iterator(SourcePath("docs/quickstart")))
        fs::copy_file(entry.path(), work_ / entry.path().filename());
}

RunResult ShellExample::Run(const std::string& text) const {
    // With -e, bash stops at the first failing command and the result reflects that failure.
    return RunProcess({"bash", "-e", "-c", text},
                      {.WorkDir = work_, .Timeout = std::chrono::seconds(280), .Env = {PathWith(bin_)}});
}

std::vector<Rgb> RowOf(const Picture& picture, int y) {
    std::vector<Rgb> row;
    for (int x = 0; x < picture.Width; ++x) row.push_back(PixelAt(picture, x, y));
    return row;
}

bool Near(Rgb a, Rgb b, int tolerance) {
    // Each channel is checked separately; with tolerance 10, (100,100,100) is near (110,95,100).
    return std::abs(a.R - b.R) <= tolerance && std::abs(a.G - b.G) <= tolerance && std::abs(a.B - b.B) <= tolerance;
}

bool IsBall(Rgb c) { return c.R > 120 && c.B < 90; }

int BallEdge(const std::vector<Rgb>& row) {
    const auto it = std::find_if(row.begin(), row.end(), IsBall);
    // Returns the x of the leftmost ball-coloured pixel, or -1 when the row has none.
    return it == row.end() ? -1 : int(it - row.begin());
}

}  // namespace quarn::test
