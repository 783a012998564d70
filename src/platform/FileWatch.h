#pragma once
// Changes on disk in a set of folders. Folders are watched rather than files: editors save by
// writing a new file and renaming it over the old one, which a watch on the old file would lose.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quarn {

class FolderWatch {
public:
    virtual ~FolderWatch() = default;
    // Watches the folder (a file-system name) from now on; a folder watched already is kept. False
    // when it cannot be watched (it does not exist, or the system refuses).
    virtual bool Add(const std::string& folder) = 0;
    // The entries of watched folders created, written, renamed or removed since the last call, as
    // the folder's name as added, "/" and the entry's name; a folder whose changes were lost (the
    // system's queue overflowed) is reported by its own name. Never waits.
    virtual std::vector<std::string> Changes() = 0;
};

// The kernel's notification of changes; null when the system gives none.
std::unique_ptr<FolderWatch> MakeInotifyWatch();
// Compares each folder's entries (modification time, size, inode) with the last look, looking at
// most every intervalMs (0: on every call). Works on any file system, network ones included.
std::unique_ptr<FolderWatch> MakePollingWatch(uint32_t intervalMs);
// Inotify for the folders it serves; polling four times a second for folders on network file
// systems (whose changes made elsewhere inotify does not see), for any folder inotify refuses, and
// for all where the system has no inotify.
std::unique_ptr<FolderWatch> MakeFolderWatch();

// Bursts of changes become one: an editor's save is several changes, and a reload in the middle of
// them would read half a file.
class ChangeBurst {
public:
    explicit ChangeBurst(uint32_t quietMs) : quietMs_(quietMs) {}
    void Changed(uint32_t nowMs);
    // True once per burst, when quietMs have passed without a change since its last one. The
    // times are a wrapping millisecond clock.
    bool Settled(uint32_t nowMs);

private:
    uint32_t quietMs_;
    bool pending_ = false;
    uint32_t lastMs_ = 0;
};

}  // namespace quarn
