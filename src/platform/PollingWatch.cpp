// Folder changes found by looking: each folder's entries compared with the last look.
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "platform/Clock.h"
#include "platform/FileWatch.h"

namespace quarn {
namespace {

// What tells a changed file: a rename-save gives a new inode even where the time and size match.
struct EntryState {
    // Nanoseconds: 5 s and 250 ns give 5000000250.
    int64_t MtimeNs = 0;
    int64_t Size = 0;
    uint64_t Inode = 0;
    bool operator==(const EntryState&) const = default;
};

using FolderState = std::map<std::string, EntryState>;

// A folder that cannot be listed gives an empty state, because ec takes the error. An entry whose
// stat fails is left out, so it reads as gone.
FolderState Look(const std::string& folder) {
    FolderState state;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        struct stat st {};
        // stat follows symbolic links, so a link records its target's state.
        if (::stat(entry.path().c_str(), &st) != 0) continue;
        state[entry.path().filename().string()] = {
            static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, static_cast<int64_t>(st.st_size),
            static_cast<uint64_t>(st.st_ino)};
    }
    return state;
}

class PollingWatch final : public FolderWatch {
public:
    // Milliseconds to microseconds in 64 bits: 500 gives 500000.
    explicit PollingWatch(uint32_t intervalMs) : intervalUs_(uint64_t{intervalMs} * 1000) {}

    bool Add(const std::string& folder) override {
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) return false;
        // Adding a folder again keeps its earlier state, so changes since the first look are still
        // reported.
        if (!folders_.count(folder)) folders_[folder] = Look(folder);
        return true;
    }

    std::vector<std::string> Changes() override {
        std::vector<std::string> changed;
        const uint64_t now = MonotonicUs();
        // An interval of 0 looks on every call.
        if (intervalUs_ != 0 && now - lastLookUs_ < intervalUs_) return changed;
        lastLookUs_ = now;
        for (auto& [folder, before] : folders_) {
            FolderState after = Look(folder);
            for (const auto& [name, state] : after) {
                const auto old = before.find(name);
                // New entries and entries with a differing time, size or inode are reported.
                if (old == before.end() || !(old->second == state)) changed.push_back(folder + "/" + name);
            }
            for (const auto& [name, state] : before)
                if (!after.count(name)) changed.push_back(folder + "/" + name);
            // The new look becomes the baseline, so each change is reported once.
            before = std::move(after);
        }
        return changed;
    }

private:
    uint64_t intervalUs_;
    uint64_t lastLookUs_ = 0;
    std::map<std::string, FolderState> folders_;
};

}  // namespace

std::unique_ptr<FolderWatch> MakePollingWatch(uint32_t intervalMs) { return std::make_unique<PollingWatch>(intervalMs); }

}  // namespace quarn
