#include "platform/FileWatch.h"

#include <sys/vfs.h>

#include <cstdint>

namespace quarn {
namespace {

// File systems whose changes may come from other machines, which inotify does not see.
bool OnNetworkFileSystem(const std::string& folder) {
    struct statfs fs {};
    if (::statfs(folder.c_str(), &fs) != 0) return false;
    switch (static_cast<uint32_t>(fs.f_type)) {
        case 0x6969u:      // NFS
        case 0x517Bu:      // SMB
        case 0xFF534D42u:  // CIFS
        case 0xFE534D42u:  // SMB2
        case 0x65735546u:  // FUSE (sshfs and the like)
        case 0x01021997u:  // 9P
        case 0x5346414Fu:  // AFS
        case 0x73757245u:  // Coda
            return true;
        default:
            return false;
    }
}

// Inotify for each folder that it serves; polling for the others: folders on network file systems,
// and any folder inotify refuses (the user's limit of watches reached).
class EitherWatch final : public FolderWatch {
public:
    EitherWatch(std::unique_ptr<FolderWatch> inotify, std::unique_ptr<FolderWatch> polling)
        : inotify_(std::move(inotify)), polling_(std::move(polling)) {}

    bool Add(const std::string& folder) override {
        if (inotify_ && !OnNetworkFileSystem(folder) && inotify_->Add(folder)) return true;
        return polling_->Add(folder);
    }

    std::vector<std::string> Changes() override {
        std::vector<std::string> changed = polling_->Changes();
        if (inotify_)
            for (std::string& path : inotify_->Changes()) changed.push_back(std::move(path));
        return changed;
    }

private:
    std::unique_ptr<FolderWatch> inotify_;
    std::unique_ptr<FolderWatch> polling_;
};

}  // namespace

std::unique_ptr<FolderWatch> MakeFolderWatch() {
    constexpr uint32_t kPollMs = 250;
    return std::make_unique<EitherWatch>(MakeInotifyWatch(), MakePollingWatch(kPollMs));
}

void ChangeBurst::Changed(uint32_t nowMs) {
    pending_ = true;
    lastMs_ = nowMs;
}

bool ChangeBurst::Settled(uint32_t nowMs) {
    if (!pending_ || nowMs - lastMs_ < quietMs_) return false;
    pending_ = false;
    return true;
}

}  // namespace quarn
