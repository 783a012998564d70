#pragma once
// How the examples of the documentation run: scripts played headless on a stage of fixture files,
// and shell blocks run by bash with the built programs on the PATH.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/Pictures.h"
#include "support/Player.h"
#include "support/Rgb.h"
#include "support/TempDir.h"

namespace quarn::test {

// The pixels of row y, left to right.
std::vector<Rgb> RowOf(const Picture& picture, int y);

// The flat colours of the stage's pictures (the coin sheet's two frames are CoinA and CoinB).
struct StageColours {
    static constexpr Rgb Logo{248, 40, 40}, Next{40, 40, 248}, Studio{200, 160, 40}, Photo{40, 224, 40},
        Card{240, 240, 40}, Glass{248, 248, 248}, CoinA{248, 0, 0}, CoinB{0, 0, 248};
};

// The files the examples name, made in a folder: show.vtr (the quick start's pictures and the
// other pictures and mesh of the script reference), story.txt, manual.pdf and the default fonts;
// with media also clip.avi (the four-colour video, 4 s), theme.ogg (a 6 s tone), and melody.wav
// (1 s) and click.wav (0.1 s) of the same tone.
void MakeStage(const std::filesystem::path& folder, bool media);

// A script played headless in a stage folder: --capture --trace --no-dialogs, --frames, and
// --input when there are clicks. Stand-ins for xdg-open and xcalc on the PATH write what they
// were given to stand-ins.log.
struct PlayOptions {
    int Frames = 30;
    std::string Input{};  // the --input file's text; empty: none
    bool Media = false;
    bool AudioOut = false;  // the mixed sound to sound.wav
};

class PlayedExample {
public:
    PlayedExample(const std::string& script, const PlayOptions& options);

    const PlayerResult& Result() const { return result_; }
    const std::filesystem::path& Folder() const { return dir_.Path; }
    // The trace and every other line of standard error.
    const std::string& Err() const { return result_.Err; }
    // Recorded frame n (from 1; 0 is the last).
    Picture Frame(int frame) const;
    Rgb Pixel(int frame, int x, int y) const { return PixelAt(Frame(frame), x, y); }
    std::vector<Rgb> Row(int frame, int y) const { return RowOf(Frame(frame), y); }
    int FrameCount() const { return int(result_.Frames.size()); }

    // How often the trace says the section was entered.
    int Entered(const std::string& section) const;
    // The engine time at which the wait of this command text ended, from the trace.
    std::optional<int> WaitEndedAt(const std::string& command) const;
    // Where in standard error a text first stands (npos when it does not).
    size_t Find(const std::string& text) const { return result_.Err.find(text); }
    // Lines of standard error that are not the trace: the messages of the run.
    std::string Messages() const;

private:
    TempDir dir_{TempDir::Stay};
    PlayerResult result_;
};

// A shell block run by bash -e in a folder of its own (the work folder), with a folder on the
// PATH that holds quarn-pack and a quarn that runs the built player with --no-dialogs, a run that
// would open a window (WINDOWED) playing 60 frames headless instead. build/release there is the
// build: its quarn the same stand-in, its demo folders links to the built demo.
class ShellExample {
public:
    ShellExample();
    const std::filesystem::path& Work() const { return work_; }
    // Copies the quick start's folder (docs/quickstart) into the work folder.
    void CopyQuickStart() const;
    RunResult Run(const std::string& text) const;

private:
    TempDir dir_{TempDir::Stay};
    std::filesystem::path work_, bin_;
};

// The source tree's path of a file of the repository.
std::filesystem::path SourcePath(const std::string& relative);

// Whether two colours match within a tolerance per channel (the display has 5-6-5 pixels).
bool Near(Rgb a, Rgb b, int tolerance = 12);
// Whether the colour is the orange of the quick start's ball (never the sky's blue or black).
bool IsBall(Rgb c);
// The left edge of the ball on a row (its first ball-coloured pixel), or -1.
int BallEdge(const std::vector<Rgb>& row);

}  // namespace quarn::test
