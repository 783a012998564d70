/*
 * Copies each fuzz input into an anonymous memory file that can be opened by name as
 * /proc/self/fd/N, and sorts escaping exceptions into the project's own errors and findings. A
 * finding is written to the report channel before the process aborts. KeepReportChannel has to run
 * before the fuzzer closes standard error; otherwise reportFd stays 2. Settings::Take reads the
 * input's bytes in order, so Rest begins after everything that earlier Take calls used.
 */
#include "FuzzSupport.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "media/players/Music.h"
#include "media/picture/Picture.h"
#include "media/package/Resource.h"
#include "platform/FileErrors.h"
#include "platform/ProcessExit.h"
#include "script/Messages.h"
#include "script/Params.h"
#include "sound/SoundSystem.h"
#include "sound/Streams.h"

namespace quarn::fuzz {
namespace {

// Stays 2 until KeepReportChannel replaces it with a duplicate of the starting standard error.
int reportFd = 2;

void WriteAll(int fd, const uint8_t* data, size_t size) {
    // write may write fewer bytes than asked, so the loop resumes from where the last call
    // stopped.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        // A return of 0 is treated as a failure too, since it would otherwise spin forever.
        if (n <= 0) {
            std::perror("fuzz: writing the memory file");
            std::abort();
        }
        data += n;
        size -= size_t(n);
    }
}

}  // namespace

MemoryFile::MemoryFile(const uint8_t* data, size_t size) {
    fd_ = ::memfd_create("fuzz-input", MFD_CLOEXEC);
    if (fd_ < 0) {
        std::perror("fuzz: memfd_create");
        std::abort();
    }
    WriteAll(fd_, data, size);
    // The name resolves only while fd_ is open, and the destructor closes it.
    path_ = "/proc/self/fd/" + std::to_string(fd_);
}

MemoryFile::~MemoryFile() { ::close(fd_); }

bool IsProjectError(const std::exception& e) {
    // dynamic_cast also matches any type derived from these.
    if (dynamic_cast<const ProcessExit*>(&e) || dynamic_cast<const PlayFailure*>(&e) ||
        dynamic_cast<const FileOpenError*>(&e) || dynamic_cast<const StreamReadError*>(&e) ||
        dynamic_cast<const StreamWriteError*>(&e) || dynamic_cast<const PictureError*>(&e) ||
        dynamic_cast<const DecompressionError*>(&e) || dynamic_cast<const LineError*>(&e) ||
        dynamic_cast<const ConversionError*>(&e) || dynamic_cast<const MusicError*>(&e) ||
        dynamic_cast<const SoundOutputError*>(&e))
        return true;
    // The script loader's read error is a plain runtime_error; other kinds derived from it
    // (range, overflow, file-system errors) come from the standard library and are findings.
    return typeid(e) == typeid(std::runtime_error);
}

void KeepReportChannel() {
    const int fd = ::dup(2);
    if (fd >= 0) reportFd = fd;
}

void Finding(const std::string& text) {
    dprintf(reportFd, "fuzz: %s\n", text.c_str());
    std::abort();
}

void ForeignException(const std::exception* e) {
    // Finding never returns, so a null e never reaches the dereference below.
    if (!e) Finding("an exception that is not a std::exception");
    Finding(std::string("an exception that is not one of the project's errors: ") + typeid(*e).name() + ": " +
            e->what());
}

uint32_t Settings::Take(int bytes) {
    uint32_t value = 0;
    // Byte i is shifted left by 8*i, so the bytes 0x34, 0x12 taken by Take(2) give 0x1234. Once
    // the input runs out, the remaining bytes count as 0 and used_ stays at size_.
    for (int i = 0; i < bytes && used_ < size_; ++i, ++used_) value |= uint32_t(data_[used_]) << (8 * i);
    return value;
}

}  // namespace quarn::fuzz
