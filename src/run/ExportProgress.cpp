/*
 * Builds the one-line export report and redraws it in place. Update always stores the latest
 * figures but draws only when enough time has passed. Say clears the line before printing a
 * message of its own. Done draws once more and ends the line. With a null stream the figures are
 * stored and nothing is written.
 */
#include "run/ExportProgress.h"

#include <unistd.h>

#include <algorithm>

namespace quarn {

ExportProgress::ExportProgress(std::FILE* out, Now now) : out_(out), now_(now), start_(now()) {}

ExportProgress ExportProgress::ForStandardError() { return ExportProgress(::isatty(STDERR_FILENO) ? stderr : nullptr); }

std::string ExportProgress::Line(uint32_t frames, uint32_t planned, double seconds, double realSeconds) {
    std::string line = "Exporting ";
    char part[96];
    if (planned != 0) {
        const uint32_t done = std::min(frames, planned);
        // Done is capped at planned so the bar never overruns its width, and the product is taken
        // in 64 bits; 30 of 120 frames fills 30*24/120 = 6 of the 24 marks.
        const int filled = int(uint64_t(done) * kBarWidth / planned);
        line += '[' + std::string(size_t(filled), '#') + std::string(size_t(kBarWidth - filled), '.') + "] ";
        std::snprintf(part, sizeof part, "%u/%u frames", frames, planned);
    } else {
        std::snprintf(part, sizeof part, "%u frames", frames);
    }
    line += part;
    std::snprintf(part, sizeof part, ", %.1f s", seconds);
    line += part;
    if (realSeconds > 0) {
        std::snprintf(part, sizeof part, ", %.1fx real time", seconds / realSeconds);
        line += part;
    }
    return line;
}

void ExportProgress::Update(uint32_t frames, uint32_t planned, double seconds) {
    frames_ = frames;
    planned_ = planned;
    seconds_ = seconds;
    if (!out_) return;
    const auto now = now_();
    // Skipped only when something is already drawn, this is not the planned last frame, and the
    // last draw was under kRedrawMs ago.
    if (drawn_ && frames != planned && now - lastDrawn_ < std::chrono::milliseconds(kRedrawMs)) return;
    lastDrawn_ = now;
    Draw();
}

void ExportProgress::Done() {
    if (!out_ || !drawn_) return;
    Draw();
    std::fputc('\n', out_);
    std::fflush(out_);
}

void ExportProgress::Say(const std::string& line, std::FILE* to) {
    if (out_ && drawn_) {
        std::fputs("\r\033[K", out_);
        std::fflush(out_);
        // Clearing the last draw time makes the next Update redraw at once, putting the progress
        // line back below the message.
        lastDrawn_ = {};
    }
    std::fprintf(to, "%s\n", line.c_str());
    std::fflush(to);
}

void ExportProgress::Draw() {
    const double real = std::chrono::duration<double>(now_() - start_).count();
    // Back to the start of the line, the line, and the rest of the old one cleared.
    std::fprintf(out_, "\r%s\033[K", Line(frames_, planned_, seconds_, real).c_str());
    std::fflush(out_);
    drawn_ = true;
}

}  // namespace quarn
