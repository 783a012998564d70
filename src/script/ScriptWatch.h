#pragma once
// --watch: the files a script's play reads (the script, its included files, the packages and media
// files it names) are followed in their folders, and a change to one of them asks for the script to
// be loaded again once the burst of changes is over.
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "platform/FileWatch.h"
#include "script/ControlSpecs.h"
#include "script/Records.h"

namespace quarn {

class ScriptWatch {
public:
    // How long the followed files must rest before a reload: longer than the gaps inside one save.
    static constexpr uint32_t kQuietMs = 150;

    explicit ScriptWatch(std::unique_ptr<FolderWatch> folders, uint32_t quietMs = kQuietMs);

    // A file that play reads, by its file-system name.
    void FollowPath(const std::string& path);
    // A file named in the script (Windows-1250), found as play finds it.
    void FollowName(const std::string& cp1250Name);
    // The files that a creation line and a command name.
    void FollowSpec(const ControlSpec& spec);
    void FollowCommand(const TZQEffect& command);

    // Asked once a frame with the engine clock: true once after a followed file changed and then
    // rested for the quiet time.
    bool ReloadDue(uint32_t nowMs);

private:
    std::unique_ptr<FolderWatch> folders_;
    ChangeBurst burst_;
    std::set<std::string> files_;  // absolute, normalised, folded
    std::set<std::string> watched_;  // their folders, as added to the watch
};

}  // namespace quarn
