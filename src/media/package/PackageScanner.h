#pragma once
// Walks the entries of a package file: the magic, the entry count, then header after header with
// the stored data skipped. The package reader and the package tool both walk packages with it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ReadOnlyFile.h"
#include "media/package/Resource.h"

namespace quarn {

namespace package {
inline constexpr char kMagic[] = "VTResource1.00";  // 14 bytes on disk, no terminator
inline constexpr int kMagicSize = 14;
inline constexpr int kFirstEntry = 18;  // magic and EntryCount
inline constexpr int kHeaderSize = 84;
inline constexpr int kMaxNameLength = 40;
// deflate cannot expand data by more than about 1032 : 1; a compressed entry claiming more
// than that cannot be genuine.
inline constexpr int64_t kMaxInflateRatio = 1032;

void DecodeHeader(const uint8_t (&bytes)[kHeaderSize], TVTResourceHeader& header);
void EncodeHeader(const TVTResourceHeader& header, uint8_t (&bytes)[kHeaderSize]);

// Inflates a zlib stream (window bits 15) to exactly size bytes; surplus output is not produced.
// The output grows as inflate delivers it, so a damaged stream costs memory for the bytes it gave,
// not for the size it claims. Throws DecompressionError when the stream is damaged or ends early.
std::vector<uint8_t> InflateExact(const uint8_t* packed, size_t packedSize, size_t size);

// Entry names compare equal when they are equal after upper-casing ASCII letters only.
bool NamesMatch(std::string_view a, std::string_view b);
}  // namespace package

class PackageScanner {
public:
    // Opens the file (throws FileOpenError naming displayName) and checks the magic; EntryCount
    // is read only when the magic matches.
    PackageScanner(const std::string& path, const std::string& displayName);

    bool MagicOk() const { return magicOk_; }
    int32_t EntryCount() const { return entryCount_; }
    int32_t EntriesRead() const { return entriesRead_; }

    // Moves to the first entry header.
    void Rewind();
    // Reads the next header, leaving the file at its stored data. False when EntryCount headers
    // have been read or no byte of another header is left in the file; the bytes of a header cut
    // short by the end of the file read as zero.
    bool NextHeader(TVTResourceHeader& header);
    // False when the header just read was cut short by the end of the file.
    bool HeaderComplete() const { return headerComplete_; }
    // Moves past the stored data of the header just read. False when its stored size is
    // negative (a damaged package).
    bool SkipData(const TVTResourceHeader& header);
    // Reads the stored data of the header just read as the entry's Size bytes, inflating it when
    // Compressed is set. False, with out untouched, when the package cannot hold that data: a
    // negative size, an uncompressed Size beyond the end of the file, or a Size that the packed
    // bytes present in the file could not inflate to. A damaged zlib stream throws
    // DecompressionError.
    bool ReadPayload(const TVTResourceHeader& header, std::vector<uint8_t>& out);

private:
    ReadOnlyFile file_;
    bool magicOk_ = false;
    int32_t entryCount_ = 0;
    int32_t entriesRead_ = 0;
    bool headerComplete_ = false;
};

}  // namespace quarn
