#include "platform/Log.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/ResolvePath.h"

namespace quarn {

std::string LogFileName() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path program = ExecutablePath();
    if (program.empty()) program = fs::current_path(ec) / "quarn";
    fs::path name = program.filename();
    name.replace_extension(".log");
    const fs::path folder = program.parent_path();
    if (!folder.empty() && access(folder.c_str(), W_OK) == 0) return (folder / name).string();
    return name.string();
}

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
