/*
 * Turns argv into a CommandLine. Words without a leading "--" are kept in order as positional
 * arguments, each option is matched by its exact name, and an option's value comes either after
 * "=" or from the next argument. Values are checked as they are read, but the combinations of
 * options are checked only after the whole line is read, so their order on the line does not
 * matter and a repeated option overwrites the earlier one. A separate, mutex-guarded list of
 * switch arguments is kept for HasSwitch: SetSwitchArguments sets it, and HasSwitch(name) queries
 * it by case-insensitive prefix.
 */
#include "run/CommandLine.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace quarn {
namespace {

// Empty until SetSwitchArguments runs, so HasSwitch(name) answers false before that.
std::vector<std::string> gSwitchArgs;
std::mutex gSwitchMutex;

// Shared by --frames, --scale and --max-fps: accepts a decimal whole number from 1 to 4294967295.
// The leading-digit test rejects a sign or a space that strtoull would otherwise skip; a trailing
// character, 0 or a value past 32 bits also fails, as in "12x", "0" and "4294967296".
bool ParseFrames(const std::string& text, uint32_t& out) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (errno || *end || v == 0 || v > 0xFFFFFFFFull) return false;
    out = static_cast<uint32_t>(v);
    return true;
}

// Seconds from 0 to kMaxTailSeconds, with decimals, as whole milliseconds.
constexpr double kMaxTailSeconds = 3600;
// Rounds to the nearest millisecond: ".5" gives 500, "2.25" gives 2250 and "0.0004" gives 0. A
// leading digit or point is required, so signs, spaces, "inf" and "nan" fail; "1e3" passes as
// 1000, but "1e4" is past the limit.
bool ParseSeconds(const std::string& text, uint32_t& ms) {
    if (text.empty() || !((text[0] >= '0' && text[0] <= '9') || text[0] == '.')) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (errno || *end || !(v >= 0 && v <= kMaxTailSeconds)) return false;
    ms = uint32_t(v * 1000 + 0.5);
    return true;
}

// A window larger than eight times the picture fits no screen there is.
constexpr uint32_t kMaxScale = 8;
// The upper bound for --max-fps; a value of 0 there is accepted separately.
constexpr uint32_t kMaxFps = 1000;

}  // namespace

std::string UsageText() {
    return "usage: quarn [options] [SCRIPT] [WINDOWED] [DEFAULTREFRESHRATE] [DEFAULTINTERVAL]\n"
           "\n"
           "Plays a presentation script (.qrn): pictures, texts, buttons, sounds, music, videos and 3D\n"
           "objects. Without SCRIPT, plays NAME.qrn from the package NAME.vtr in the current directory,\n"
           "where NAME is the name the player was started as.\n"
           "\n"
           "A script's engine line chooses the 2D engine or the accelerated one (images, music, clear\n"
           "colours and the image effects, drawn by the renderer). WINDOWED plays in a window; with\n"
           "the accelerated engine in fullscreen, DEFAULTREFRESHRATE asks for the display's own refresh\n"
           "rate and DEFAULTINTERVAL waits for the vertical retrace.\n"
           "\n"
           "options:\n"
           "  --headless        no window and no sound card; message boxes go to standard error. The\n"
           "                    clock steps by whole recorded frames (30 a second in 2D, 25 accelerated)\n"
           "                    as fast as the machine can; play ends at QUIT, at --frames, at the end of\n"
           "                    the --input replay and its tail, or else after ten minutes of presentation time\n"
           "  --mute            play in a window without sound (the sound still runs, silently)\n"
           "  --frames N        end play after frame N\n"
           "  --capture         record every frame as CaptionNNNNNN.bmp\n"
           "  --input FILE      replay mouse and key events from FILE (lines: FRAME EVENT ARGS)\n"
           "  --audio-out FILE  with --headless or --mute, write the mixed sound to a WAV file\n"
           "  --export FILE     play headless into a video file with its sound (.mp4, .webm or .mkv)\n"
           "  --export-lossless with --export: exact frames and samples (FFV1 and FLAC in .mkv)\n"
           "  --tail SECONDS    with --input, headless or exported: play on this long after the last\n"
           "                    event (3)\n"
           "  --check           load every part of the script, report load errors, do not play\n"
           "  --lint            report the script's faults without playing it (a .vtr: its script)\n"
           "  --json            with --lint: the same as a JSON array, for editors\n"
           "  --no-dialogs      message boxes become lines on standard error\n"
           "  --bits 15         open the 2D display in 5-5-5\n"
           "  --debug           debugger output on standard error\n"
           "  --cd              change to the script's folder first (names in scripts are relative)\n"
           "  --scale N         start the window up to N times as large as the picture (1 to 8), as\n"
           "                    large as fits the screen\n"
           "  --max-fps N       in a window, at most N frames a second (default: the display's refresh\n"
           "                    rate, 60 when unknown); 0 draws as fast as possible\n"
           "  --watch           load the script again, in the same window, whenever it, a file it\n"
           "                    includes or a package it uses changes on disk\n"
           "  --trace           print each section entered, command played and wait ended, with\n"
           "                    file and line, on standard error\n"
           "  --help            this text\n"
           "  --version         the version\n";
}

std::optional<CommandLine> ParseCommandLine(int argc, const char* const* argv, std::string& error) {
    CommandLine cl;
    // ProgramName stays empty when argv[0] is missing.
    if (argc > 0 && argv[0]) cl.ProgramName = argv[0];
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Any word not starting with "--", including "-x" and "-", is positional; "--" alone is
        // read as an option named "--" and rejected as unknown.
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            cl.Args.push_back(arg);
            continue;
        }
        std::string name = arg, value;
        bool inlineValue = false;
        // Only the first "=" splits, so "--input=a=b.txt" names the file "a=b.txt".
        if (const auto eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }
        const bool takesValue = name == "--frames" || name == "--input" || name == "--audio-out" || name == "--bits" ||
                                name == "--export" || name == "--tail" || name == "--scale" ||
                                name == "--max-fps";
        // The next argument is taken whatever it looks like: "--frames --debug" reads "--debug" as
        // the frame count and fails there, while "--input --debug" takes it as a file name.
        if (takesValue && !inlineValue) {
            if (i + 1 >= argc) {
                error = "option " + name + " needs a value";
                return std::nullopt;
            }
            value = argv[++i];
        } else if (!takesValue && inlineValue) {
            error = "option " + name + " takes no value";
            return std::nullopt;
        }
        if (name == "--headless") cl.Headless = true;
        else if (name == "--capture") cl.Capture = true;
        else if (name == "--mute") cl.Mute = true;
        else if (name == "--check") cl.Check = true;
        else if (name == "--lint") cl.Lint = true;
        else if (name == "--json") cl.Json = true;
        else if (name == "--no-dialogs") cl.NoDialogs = true;
        else if (name == "--debug") cl.Debug = true;
        else if (name == "--cd") cl.ChangeDir = true;
        else if (name == "--trace") cl.Trace = true;
        else if (name == "--watch") cl.Watch = true;
        else if (name == "--help") cl.Help = true;
        else if (name == "--version") cl.Version = true;
        else if (name == "--export-lossless") cl.ExportLossless = true;
        else if (name == "--frames") {
            if (!ParseFrames(value, cl.Frames)) {
                error = "--frames needs a whole number from 1 to 4294967295, not \"" + value + "\"";
                return std::nullopt;
            }
        } else if (name == "--input" || name == "--audio-out" || name == "--export") {
            // Catches both an inline "--input=" and an empty separate argument.
            if (value.empty()) {
                error = "option " + name + " needs a file name";
                return std::nullopt;
            }
            (name == "--input" ? cl.InputFile : name == "--export" ? cl.Export : cl.AudioOut) = value;
        } else if (name == "--tail") {
            uint32_t ms = 0;
            if (!ParseSeconds(value, ms)) {
                // The text names 3600 itself rather than kMaxTailSeconds, so the two must change
                // together.
                error = "--tail needs seconds from 0 to 3600, not \"" + value + "\"";
                return std::nullopt;
            }
            cl.TailMs = ms;
        } else if (name == "--bits") {
            // Only the literal "15" is accepted; "015" and " 15" are refused.
            if (value != "15") {
                error = "--bits accepts only 15, not \"" + value + "\"";
                return std::nullopt;
            }
            cl.Bits15 = true;
        } else if (name == "--scale") {
            uint32_t scale = 0;
            // ParseFrames already rejects 0, so the scale runs from 1 to kMaxScale.
            if (!ParseFrames(value, scale) || scale > kMaxScale) {
                error = "--scale needs a whole number from 1 to " + std::to_string(kMaxScale) + ", not \"" + value + "\"";
                return std::nullopt;
            }
            cl.Scale = static_cast<int>(scale);
        } else if (name == "--max-fps") {
            uint32_t fps = 0;
            // Only the exact text "0" means unlimited and leaves fps at 0; "00" goes to
            // ParseFrames, which fails on 0.
            if (value != "0" && (!ParseFrames(value, fps) || fps > kMaxFps)) {
                error = "--max-fps needs a whole number from 0 to " + std::to_string(kMaxFps) + ", not \"" + value + "\"";
                return std::nullopt;
            }
            cl.MaxFps = fps;
        } else {
            error = "unknown option " + name;
            return std::nullopt;
        }
    }
    // The combination checks start here, after every argument has been read.
    if (cl.Json && !cl.Lint) {
        error = "--json needs --lint";
        return std::nullopt;
    }
    // Args holds only the positional words, so the script must be given among them.
    if (cl.Lint && cl.Args.empty()) {
        error = "--lint needs a script";
        return std::nullopt;
    }
    // An export plays headless.
    if (!cl.AudioOut.empty() && !cl.Headless && !cl.Mute && cl.Export.empty()) {
        error = "--audio-out needs --headless or --mute";
        return std::nullopt;
    }
    if (cl.Export.empty() && cl.ExportLossless) {
        error = "--export-lossless needs --export";
        return std::nullopt;
    }
    // TailMs is 0 both when --tail is absent and for "--tail 0", so the latter passes in any mode.
    if (cl.TailMs && cl.Export.empty() && !cl.Headless) {
        error = "--tail needs --export or --headless";
        return std::nullopt;
    }
    if (!cl.Export.empty() && (cl.Check || cl.Lint)) {
        error = std::string("--export plays the script; ") + (cl.Lint ? "--lint" : "--check") + " does not";
        return std::nullopt;
    }
    if (cl.Watch && (cl.Check || cl.Lint || cl.Headless || !cl.Export.empty())) {
        // When several conflict, the message names the first one present of --lint, --check,
        // --headless and --export.
        const char* other = cl.Lint ? "--lint" : cl.Check ? "--check" : cl.Headless ? "--headless" : "--export";
        error = std::string("--watch reloads the script in its window; ") + other + " has none";
        return std::nullopt;
    }
    return cl;
}

// A case-insensitive prefix test on ASCII letters only: the name "WIN" matches the argument
// "windowed" but not "WI", because shorter arguments are skipped. It returns at the first match.
bool HasSwitch(const std::vector<std::string>& args, std::string_view name) {
    auto up = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; };
    for (const auto& arg : args) {
        if (arg.size() < name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i) same = up(arg[i]) == up(name[i]);
        if (same) return true;
    }
    return false;
}

// Replaces the whole list under the mutex, so a concurrent HasSwitch(name) sees either the old
// list or the new one.
void SetSwitchArguments(std::vector<std::string> args) {
    std::lock_guard lock(gSwitchMutex);
    gSwitchArgs = std::move(args);
}

// The lock is held through the whole scan, so the list cannot be replaced partway through.
bool HasSwitch(std::string_view name) {
    std::lock_guard lock(gSwitchMutex);
    return HasSwitch(gSwitchArgs, name);
}

}  // namespace quarn
