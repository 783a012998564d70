#include "script/ScriptWatch.h"

#include <filesystem>
#include <variant>

#include "platform/ResolvePath.h"
#include "script/Params.h"

namespace quarn {
namespace {

// Script names find their files whatever the letter case, and a file that is not there yet keeps
// the case the script wrote: a change is told by its name in ASCII lower case.
std::string Folded(std::string path) {
    for (char& c : path)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return path;
}

}  // namespace

ScriptWatch::ScriptWatch(std::unique_ptr<FolderWatch> folders, uint32_t quietMs)
    : folders_(std::move(folders)), burst_(quietMs) {}

void ScriptWatch::FollowPath(const std::string& path) {
    if (path.empty()) return;
    // Not resolved through links: an editor replaces the entry in the folder the name is in.
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::absolute(path, ec).lexically_normal();
    if (ec) return;
    files_.insert(Folded(file.string()));
    // A folder that is not there yet is tried again when the next load names a file in it.
    const std::string folder = file.parent_path().string();
    if (!watched_.count(folder) && folders_->Add(folder)) watched_.insert(folder);
}

void ScriptWatch::FollowName(const std::string& cp1250Name) {
    if (!cp1250Name.empty()) FollowPath(ResolveScriptPath(cp1250Name));
}

void ScriptWatch::FollowSpec(const ControlSpec& spec) {
    std::visit(EveryKind{
                   [&](const BackgroundSpec& s) { FollowName(s.Package); },
                   [&](const ImageSpec& s) { FollowName(s.Package); },
                   [&](const ButtonSpec& s) { FollowName(s.Package); },
                   [&](const TextSpec&) {},
                   [&](const AnimSpec& s) { FollowName(s.File); },
                   [&](const SoundSpec& s) { FollowName(s.File); },
                   [&](const Object3DSpec& s) { FollowName(s.Package); },
               },
               spec);
}

void ScriptWatch::FollowCommand(const TZQEffect& command) {
    if (command.Keyword != "LOADBACKGROUND") return;
    std::string params = command.Params;
    FollowName(RunParam(params));
}

bool ScriptWatch::ReloadDue(uint32_t nowMs) {
    for (const std::string& changed : folders_->Changes())
        if (files_.count(Folded(changed)) || watched_.count(changed)) burst_.Changed(nowMs);
    return burst_.Settled(nowMs);
}

}  // namespace quarn
