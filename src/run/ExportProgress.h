#pragma once
// The export's progress line on standard error: the frames done (of how many, with a bar, when
// that is known), the presentation time they cover, and the speed as a multiple of real time.
// Redrawn in place a few times a second; quiet when standard error is not a terminal.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace quarn {

class ExportProgress {
public:
    using Clock = std::chrono::steady_clock;
    using Now = Clock::time_point (*)();

    // Lines go to out; null: nowhere. now tells the real time.
    explicit ExportProgress(std::FILE* out, Now now = Clock::now);
    // Standard error when it is a terminal, nowhere otherwise.
    static ExportProgress ForStandardError();

    // After each frame: frames done, the frame play is known to end at (0: unknown), and the
    // presentation time of the frames done. Drawn at most every kRedrawMs of real time, and always
    // for the first and the planned last frame.
    void Update(uint32_t frames, uint32_t planned, double seconds);
    // Draws the last state once more and ends the line, so that what follows starts on its own.
    void Done();
    // A line of its own on to, over the progress line, which is drawn again at the next update.
    void Say(const std::string& line, std::FILE* to = stderr);

    // The text of the line (without the carriage return that redraws it).
    static std::string Line(uint32_t frames, uint32_t planned, double seconds, double realSeconds);

    static constexpr int kBarWidth = 24;
    static constexpr int kRedrawMs = 200;

private:
    void Draw();

    std::FILE* out_;
    Now now_;
    Clock::time_point start_;
    Clock::time_point lastDrawn_{};
    uint32_t frames_ = 0, planned_ = 0;
    double seconds_ = 0;
    bool drawn_ = false;
};

}  // namespace quarn
