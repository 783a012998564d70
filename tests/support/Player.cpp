/*
 * Runs the built player and collects the frames it records. RunPlayer first deletes old frame
 * files from the working folder, so the list it returns holds only this run's frames, sorted by
 * name. LinkBuiltDemo links the demo's built files into the current folder, and WithoutPlaces
 * drops the lines that begin with two spaces and at from error text.
 */
#include "support/Player.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace quarn::test {
namespace {

namespace fs = std::filesystem;

bool IsFrameName(const std::string& name) {
    constexpr size_t kDigits = 6;
    const std::string_view suffix = ".bmp";
    // A frame name ends in six digits and .bmp, e.g. shot000001.bmp; the part before the digits
    // may be empty.
    if (name.size() < kDigits + suffix.size() || !name.ends_with(suffix)) return false;
    const auto digits = name.end() - std::ptrdiff_t(suffix.size() + kDigits);
    return std::all_of(digits, digits + kDigits, [](unsigned char c) { return std::isdigit(c); });
}

std::vector<fs::path> FramesIn(const fs::path& folder) {
    std::vector<fs::path> frames;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && IsFrameName(entry.path().filename().string())) frames.push_back(entry.path());
    // Zero padding makes name order the same as frame order.
    std::sort(frames.begin(), frames.end());
    return frames;
}

}  // namespace

fs::path PlayerPath() { return fs::path(QUARN_BUILD_DIR) / "quarn"; }

void LinkBuiltDemo() {
    // Links each file that has an extension other than .cmake; create_symlink throws if a file of
    // that name already exists here.
    for (const auto& entry : fs::directory_iterator(fs::path(QUARN_BUILD_DIR) / "demo"))
        if (entry.is_regular_file() && entry.path().extension() != ".cmake" && entry.path().has_extension())
            fs::create_symlink(entry.path(), entry.path().filename());
}

PlayerResult RunPlayer(const std::vector<std::string>& args, const RunOptions& options, const fs::path& program) {
    const fs::path folder = options.WorkDir.empty() ? fs::current_path() : options.WorkDir;
    for (const fs::path& stale : FramesIn(folder)) fs::remove(stale);
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    PlayerResult result;
    // Fills the RunResult base in place, leaving Frames to be filled by the scan after the run.
    static_cast<RunResult&>(result) = RunProcess(argv, options);
    for (const fs::path& frame : FramesIn(folder)) result.Frames.push_back(frame.filename().string());
    return result;
}

std::string WithoutPlaces(const std::string& err) {
    std::string out;
    size_t start = 0;
    while (start < err.size()) {
        size_t end = err.find('\n', start);
        end = end == std::string::npos ? err.size() : end + 1;
        const std::string_view line(err.data() + start, end - start);
        // A line starting with two spaces and at is dropped together with its newline; a final
        // line without a newline is handled the same way.
        if (line.rfind("  at ", 0) != 0) out += line;
        start = end;
    }
    return out;
}

}  // namespace quarn::test
