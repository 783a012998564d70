#include "platform/Log.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/ResolvePath.h"
#include "platform/StateFolder.h"

namespace quarn {

std::string LogFileName(const std::string& programPath) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path program = programPath;
    if (program.empty()) program = fs::current_path(ec) / "quarn";
    fs::path name = program.filename();
    name.replace_extension(".log");
    const fs::path folder = program.parent_path();
    if (!folder.empty() && access(folder.c_str(), W_OK) == 0) return (folder / name).string();
    // An installed player's folder belongs to the system: the log goes to the user's state folder.
    const std::string state = StateFolder();
    if (MakePrivateFolders(state)) return (fs::path(state) / name).string();
    return name.string();
}

std::string LogFileName() { return LogFileName(ExecutablePath()); }

void Log(const std::string& text) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[64];
    // The program's date and time formats: "yyyy.mm.dd." and "h:mm:ss".
    std::snprintf(stamp, sizeof stamp, "%04d.%02d.%02d. %d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    std::FILE* file = std::fopen(LogFileName().c_str(), "a");
    if (file == nullptr) return;  // a log line is never worth ending the show
    std::fprintf(file, "%s %s\n", stamp, text.c_str());
    std::fclose(file);
}

}  // namespace quarn
