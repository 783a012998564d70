/*
 * Carries out --cd: the option file names are made absolute against the starting folder, the
 * process enters the script's folder, and only once that succeeds are those names and the bare
 * script name written back, so a failed change leaves the command line untouched.
 */
#include "run/ScriptFolder.h"

#include <unistd.h>

#include <filesystem>

#include "platform/ResolvePath.h"

namespace quarn {
namespace {

// An empty name stands for an unset option and stays empty; if the absolute path cannot be formed,
// the name is kept as given.
void MakeAbsolute(std::string& name) {
    if (name.empty()) return;
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(name, ec);
    if (!ec) name = absolute.string();
}

}  // namespace

void EnterScriptFolder(CommandLine& cl) {
    if (cl.Args.empty()) return;
    const std::filesystem::path script = ResolvePath(cl.Args.front());
    const std::filesystem::path folder = script.parent_path();
    if (folder.empty() || script.filename().empty()) return;
    std::string input = cl.InputFile, audioOut = cl.AudioOut, exportFile = cl.Export;
    MakeAbsolute(input);
    MakeAbsolute(audioOut);
    MakeAbsolute(exportFile);
    if (::chdir(folder.c_str()) != 0) return;
    cl.InputFile = input;
    cl.AudioOut = audioOut;
    cl.Export = exportFile;
    cl.Args.front() = script.filename().string();
}

}  // namespace quarn
