#pragma once
// The player's command line: options beginning with "--" anywhere, the rest is the old command
// line (script name first, then the switches).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

struct CommandLine {
    bool Headless = false;
    uint32_t Frames = 0;  // 0 = no limit
    bool Capture = false;
    std::string InputFile;
    std::string AudioOut;
    bool Mute = false;
    std::string Export;              // --export FILE: the video file to write
    bool ExportLossless = false;     // --export-lossless
    std::optional<uint32_t> TailMs;  // --tail SECONDS, in milliseconds
    bool Check = false;
    bool Lint = false;
    bool Json = false;  // with Lint: the findings as a JSON array
    bool NoDialogs = false;
    bool Bits15 = false;
    bool Debug = false;
    bool ChangeDir = false;  // --cd: change to the script's folder before anything else
    int Scale = 1;           // --scale N: the window starts N times Width x Height
    std::optional<uint32_t> MaxFps;  // --max-fps N: frames a second in a window (0: no cap)
    bool Watch = false;      // --watch: load the script again when its files change
    bool Trace = false;      // --trace: sections, commands and ended waits on standard error
    bool Help = false;
    bool Version = false;
    std::string ProgramName;         // argv[0] as started
    std::vector<std::string> Args;  // the remaining (old) arguments, in order
    std::string Script() const { return Args.empty() ? std::string() : Args.front(); }
};

// Parses argv. On a bad option or value returns nullopt with error set (exit code 2).
std::optional<CommandLine> ParseCommandLine(int argc, const char* const* argv, std::string& error);

std::string UsageText();

// True when an argument begins with name, both compared in ASCII upper case over name's length.
bool HasSwitch(const std::vector<std::string>& args, std::string_view name);

// The program-wide old arguments that both engines' HasSwitch reads.
void SetSwitchArguments(std::vector<std::string> args);
bool HasSwitch(std::string_view name);

}  // namespace quarn
