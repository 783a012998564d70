#include "platform/FileWatch.h"

namespace quarn {

std::unique_ptr<FolderWatch> MakeFolderWatch() {
    constexpr uint32_t kPollMs = 250;
    if (auto watch = MakeInotifyWatch()) return watch;
    return MakePollingWatch(kPollMs);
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
