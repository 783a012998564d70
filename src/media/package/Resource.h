#pragma once
// Resource packages (".vtr"): named pictures and raw blocks in one file, read one entry at a time.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "media/picture/Picture.h"
#include "platform/FileErrors.h"

namespace quarn {

class PackageScanner;

// A compressed package entry whose zlib stream is damaged or ends before the entry's Size.
class DecompressionError : public std::runtime_error {
public:
    DecompressionError() : std::runtime_error("error") {}
};

// The 84-byte entry header, field for field as stored (little-endian on disk, native here).
struct TVTResourceHeader {
    uint8_t Name[41] = {};      // length byte, then 40 character bytes (Windows-1250)
    uint8_t Kind = 0;           // 1 BMP, 2 JPEG, 3 raw pixels, 4 and 5 raw bytes; others load nothing
    uint8_t Reserved1[2] = {};  // carried along
    int32_t BitCount = 0;
    int32_t DisplayWidth = 0;
    int32_t DisplayHeight = 0;
    int32_t TagA = 0;
    int32_t TagB = 0;
    int32_t Size = 0;        // bytes of the loaded data (after inflation)
    int32_t PackedSize = 0;  // bytes of the stored zlib stream when Compressed
    int32_t Width = 0;
    int32_t Height = 0;
    uint8_t UseTags = 0;     // 0 false, anything else true
    uint8_t Compressed = 0;  // 0 false, anything else true
    uint8_t Reserved2[2] = {};

    // The name's characters (a length byte above 40 gives 40 characters).
    std::string NameString() const;
    // Bytes of stored data that follow the header.
    int64_t StoredSize() const { return Compressed ? PackedSize : Size; }
};

// One entry: the header as read, and the loaded payload. Picture for kinds 1 and 2, Data (exactly
// Size bytes) for kinds 3 to 5. A default-constructed record is the empty one; assigning {} to a
// record releases its payload and zeroes it.
struct TVTResourceEntry : TVTResourceHeader {
    std::unique_ptr<quarn::Picture> Picture;
    std::vector<uint8_t> Data;
};

// Reads one package. Names (package file and entry) are Windows-1250 script data; the package
// file name goes through ResolveScriptPath. One reader serves one load; nothing is cached.
class TVTResource {
public:
    TVTResource();
    ~TVTResource();
    TVTResource(const TVTResource&) = delete;
    TVTResource& operator=(const TVTResource&) = delete;

    // Opens the package and checks its magic. True at once when a package is already open.
    // A file that cannot be opened throws FileOpenError. A wrong magic gives false, sets
    // LastError, and keeps the file attached until Close.
    bool Open(const std::string& fileName);

    // Finds the first entry whose name equals name (ASCII letters compared without case) and loads
    // it into entry. False when there is none (entry zeroed) or when the package is damaged (an
    // entry's data larger than the file can hold); LastError says which. A damaged compressed
    // stream throws DecompressionError; an undecodable picture throws PictureError.
    bool ReadByName(const std::string& name, TVTResourceEntry& entry);

    // Releases the file; EntryCount becomes 0. ReadByName re-opens FileName when needed.
    void Close();

    // Releases the entry's payload; the header fields stay.
    static void FreeEntry(TVTResourceEntry& entry);

    const std::string& LastError() const { return LastError_; }
    int32_t EntryCount() const;
    int32_t EntriesRead() const;
    const std::string& FileName() const { return FileName_; }

private:
    void Rewind();
    bool LoadEntryData(TVTResourceEntry& entry);

    std::unique_ptr<PackageScanner> Stream;  // the open package, or none
    std::string FileName_;
    std::string LastError_;
};

}  // namespace quarn
