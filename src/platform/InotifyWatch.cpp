// Folder changes through the kernel's inotify.
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "platform/FileWatch.h"

namespace quarn {
namespace {

class InotifyWatch final : public FolderWatch {
public:
    explicit InotifyWatch(int fd) : fd_(fd) {}
    ~InotifyWatch() override { ::close(fd_); }
    InotifyWatch(const InotifyWatch&) = delete;
    InotifyWatch& operator=(const InotifyWatch&) = delete;

    bool Add(const std::string& folder) override {
        // A save is a write closed, or a file renamed into the folder; removals and renames away
        // count too, so that a file that comes back later is read again.
        constexpr uint32_t kEvents = IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                     IN_MOVED_TO | IN_ONLYDIR;
        const int wd = ::inotify_add_watch(fd_, folder.c_str(), kEvents);
        if (wd < 0) return false;
        folders_[wd] = folder;  // the same folder added again gives the same descriptor
        return true;
    }

    std::vector<std::string> Changes() override {
        std::vector<std::string> changed;
        alignas(inotify_event) char buffer[16 * 1024];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;  // EAGAIN: nothing more waits
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->mask & IN_Q_OVERFLOW) {
                    for (const auto& [wd, folder] : folders_) changed.push_back(folder);
                    continue;
                }
                const auto folder = folders_.find(event->wd);
                if (folder == folders_.end()) continue;
                if (event->mask & IN_IGNORED) {
                    folders_.erase(folder);  // the folder itself went away
                    continue;
                }
                if (event->len > 0) changed.push_back(folder->second + "/" + event->name);
            }
        }
        return changed;
    }

private:
    int fd_;
    std::map<int, std::string> folders_;  // watch descriptor -> folder as added
};

}  // namespace

std::unique_ptr<FolderWatch> MakeInotifyWatch() {
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::make_unique<InotifyWatch>(fd);
}

}  // namespace quarn
