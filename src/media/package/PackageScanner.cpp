/*
 * Reads and writes the package format: a 14-byte magic, a little-endian entry count, then 84-byte
 * headers, each followed by its stored data. DecodeHeader and EncodeHeader convert a header
 * through one shared offset table. PackageScanner walks the headers in file order and either skips
 * or reads each entry's data. InflateExact expands a compressed payload to its declared size.
 * NextHeader must come before SkipData or ReadPayload, since both act at the current file
 * position, just after the header.
 */
#include "media/package/PackageScanner.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace quarn {
namespace package {
namespace {

// The first output block of an inflation; each later one doubles the output.
constexpr size_t kFirstInflateBlock = size_t(1) << 20;

// The unsigned value is cast to int32_t, so a top byte with its high bit set gives a negative
// field, which SkipData and ReadPayload reject.
int32_t GetInt(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

void PutInt(uint8_t* p, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Byte offsets of the header fields.
enum : int {
    // Name takes 41 bytes (a length byte and 40 characters), so Kind sits at 41; Reserved2's two
    // bytes at 82 end the header at 84.
    kName = 0, kKind = 41, kReserved1 = 42, kBitCount = 44, kDisplayWidth = 48, kDisplayHeight = 52,
    kTagA = 56, kTagB = 60, kSize = 64, kPackedSize = 68, kWidth = 72, kHeight = 76, kUseTags = 80,
    kCompressed = 81, kReserved2 = 82
};

// The 32-bit fields in on-disk order, so that decoding and encoding share one table.
constexpr std::pair<int, int32_t TVTResourceHeader::*> kIntFields[] = {
    {kBitCount, &TVTResourceHeader::BitCount}, {kDisplayWidth, &TVTResourceHeader::DisplayWidth},
    {kDisplayHeight, &TVTResourceHeader::DisplayHeight}, {kTagA, &TVTResourceHeader::TagA},
    {kTagB, &TVTResourceHeader::TagB}, {kSize, &TVTResourceHeader::Size},
    {kPackedSize, &TVTResourceHeader::PackedSize}, {kWidth, &TVTResourceHeader::Width},
    {kHeight, &TVTResourceHeader::Height}};

}  // namespace

void DecodeHeader(const uint8_t (&bytes)[kHeaderSize], TVTResourceHeader& header) {
    std::memcpy(header.Name, bytes + kName, sizeof header.Name);
    header.Kind = bytes[kKind];
    std::memcpy(header.Reserved1, bytes + kReserved1, sizeof header.Reserved1);
    // Each member pointer names the field written from its offset.
    for (const auto& [offset, field] : kIntFields) header.*field = GetInt(bytes + offset);
    header.UseTags = bytes[kUseTags];
    header.Compressed = bytes[kCompressed];
    std::memcpy(header.Reserved2, bytes + kReserved2, sizeof header.Reserved2);
}

void EncodeHeader(const TVTResourceHeader& header, uint8_t (&bytes)[kHeaderSize]) {
    std::memcpy(bytes + kName, header.Name, sizeof header.Name);
    bytes[kKind] = header.Kind;
    std::memcpy(bytes + kReserved1, header.Reserved1, sizeof header.Reserved1);
    for (const auto& [offset, field] : kIntFields) PutInt(bytes + offset, header.*field);
    bytes[kUseTags] = header.UseTags;
    bytes[kCompressed] = header.Compressed;
    std::memcpy(bytes + kReserved2, header.Reserved2, sizeof header.Reserved2);
}

std::vector<uint8_t> InflateExact(const uint8_t* packed, size_t packedSize, size_t size) {
    std::vector<uint8_t> out;
    // A size of 0 returns an empty buffer without starting zlib, whatever packed bytes there are.
    if (size == 0) return out;
    // Zero-initialized, so zalloc, zfree and opaque are null and zlib uses its default allocator;
    // the destructor runs inflateEnd on every exit, throws included.
    struct Stream : z_stream {
        Stream() : z_stream{} {}
        ~Stream() { inflateEnd(this); }
    } z;
    // Window bits 15 expects a zlib header and trailer, not raw deflate.
    if (inflateInit2(&z, 15) != Z_OK) throw DecompressionError();
    size_t inDone = 0, outDone = 0;
    int rc = Z_OK;
    // zlib counts in 32-bit units; feed larger blocks in pieces.
    while (outDone < size && rc == Z_OK) {
        if (outDone == out.size()) {
            // Twice what has come so far, up to size: allocated exactly, then filled.
            const size_t grown = std::min(size, std::max(kFirstInflateBlock, 2 * out.size()));
            out.reserve(grown);
            out.resize(grown);
        }
        if (z.avail_in == 0) {
            // inDone counts the whole piece at once; bytes that zlib has not yet consumed stay in
            // avail_in.
            const size_t take = std::min<size_t>(packedSize - inDone, UINT_MAX);
            z.next_in = const_cast<Bytef*>(packed + inDone);
            z.avail_in = static_cast<uInt>(take);
            inDone += take;
        }
        const size_t room = std::min<size_t>(out.size() - outDone, UINT_MAX);
        z.next_out = out.data() + outDone;
        z.avail_out = static_cast<uInt>(room);
        rc = inflate(&z, Z_NO_FLUSH);
        // room minus what is left of avail_out is what this inflate call wrote.
        outDone += room - z.avail_out;
        // Running out of the current piece while more packed bytes remain is not an error; the
        // loop hands over the next piece.
        if (rc == Z_BUF_ERROR && z.avail_in == 0 && inDone < packedSize) rc = Z_OK;
    }
    // Reached when inflate ends the stream, fails, or runs out of input before size bytes.
    // avail_out never exceeds what is left of size, so no surplus is written.
    if (outDone < size) throw DecompressionError();
    return out;
}

bool NamesMatch(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Only a to z are folded; other bytes, such as Windows-1250 letters, must match exactly.
        auto up = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
        if (up(a[i]) != up(b[i])) return false;
    }
    return true;
}

}  // namespace package

std::string TVTResourceHeader::NameString() const {
    // Name[0] is the length byte, capped at 40, so a damaged length reads no further than the
    // 41-byte array.
    const size_t length = std::min<size_t>(Name[0], package::kMaxNameLength);
    return std::string(reinterpret_cast<const char*>(Name + 1), length);
}

PackageScanner::PackageScanner(const std::string& path, const std::string& displayName)
    : file_(path, displayName) {
    char magic[package::kMagicSize] = {};
    // A short read or a wrong magic leaves entryCount_ at 0, so NextHeader returns false at once.
    magicOk_ = file_.Read(magic, sizeof magic) == sizeof magic &&
               std::memcmp(magic, package::kMagic, package::kMagicSize) == 0;
    if (!magicOk_) return;
    uint8_t count[4] = {};
    file_.Read(count, sizeof count);
    entryCount_ = static_cast<int32_t>(uint32_t(count[0]) | uint32_t(count[1]) << 8 | uint32_t(count[2]) << 16 |
                                       uint32_t(count[3]) << 24);
}

void PackageScanner::Rewind() {
    // 18 is the 14 magic bytes plus the 4-byte count.
    file_.Seek(package::kFirstEntry);
    entriesRead_ = 0;
}

bool PackageScanner::NextHeader(TVTResourceHeader& header) {
    // A negative count from a damaged file also stops here at once.
    if (entriesRead_ >= entryCount_ || file_.Remaining() == 0) return false;
    uint8_t bytes[package::kHeaderSize] = {};
    // A short header is still decoded and counted, its missing bytes zero; callers must check
    // HeaderComplete.
    headerComplete_ = file_.Read(bytes, sizeof bytes) == sizeof bytes;
    package::DecodeHeader(bytes, header);
    ++entriesRead_;
    return true;
}

bool PackageScanner::SkipData(const TVTResourceHeader& header) {
    const int64_t stored = header.StoredSize();
    if (stored < 0) return false;
    // The stored size is taken as int64 from the current position, just after the header.
    file_.Seek(file_.Position() + stored);
    return true;
}

bool PackageScanner::ReadPayload(const TVTResourceHeader& header, std::vector<uint8_t>& out) {
    // Negative sizes are rejected before the cast to size_t, where they would become huge.
    if (header.Size < 0 || (header.Compressed && header.PackedSize < 0)) return false;
    const auto size = static_cast<size_t>(header.Size);
    if (!header.Compressed) {
        if (header.Size > file_.Remaining()) return false;
        std::vector<uint8_t> data(size);
        file_.Read(data.data(), size);
        out = std::move(data);
        return true;
    }
    // Only the packed bytes the file really holds can justify the inflated buffer; packed bytes
    // missing at the end of the file would read as zero, which no zlib stream ends with.
    const int64_t packed = std::min<int64_t>(header.PackedSize, file_.Remaining());
    // For example, 100 packed bytes allow a Size of up to 103200.
    if (header.Size > packed * package::kMaxInflateRatio) return false;
    std::vector<uint8_t> stream(static_cast<size_t>(packed));
    file_.Read(stream.data(), stream.size());
    // out is assigned only after inflation succeeds, so a throw leaves it untouched.
    out = package::InflateExact(stream.data(), stream.size(), size);
    return true;
}

}  // namespace quarn
