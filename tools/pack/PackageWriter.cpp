/*
 * Builds a resource package in memory and writes it to a file. Add and AddStored append entries (a
 * header plus its stored bytes) to one list. Bytes lays out the magic, a little-endian entry
 * count, then each encoded header followed by its stored bytes, in the order the entries were
 * added. Write calls Bytes and writes the result in one call.
 */
#include "pack/PackageWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "media/package/PackageScanner.h"

namespace quarn {
namespace {

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data) {
    // compressBound gives the worst-case output length; compress2 then sets size to the real
    // length, which the resize trims to.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    out.resize(size);
    return out;
}

void PutInt(std::vector<uint8_t>& out, uint32_t v) {
    // Little-endian: 0x01020304 becomes bytes 04 03 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

void SetEntryName(TVTResourceHeader& header, const std::string& cp1250Name) {
    const size_t length = std::min<size_t>(cp1250Name.size(), package::kMaxNameLength);
    std::fill(std::begin(header.Name), std::end(header.Name), 0);
    // The first byte holds the length; the zero fill before it clears any longer earlier name.
    header.Name[0] = uint8_t(length);
    std::copy_n(cp1250Name.begin(), length, header.Name + 1);
}

void PackageWriter::Add(const TVTResourceHeader& header, const std::vector<uint8_t>& data, bool compress) {
    // Size and PackedSize are int32_t, so larger data cannot be recorded.
    if (data.size() > INT32_MAX) throw std::runtime_error("entry larger than 2 GB");
    Entry e{header, compress ? Deflate(data) : data};
    // Size stays the uncompressed length even when the stored bytes are compressed.
    e.header.Size = static_cast<int32_t>(data.size());
    e.header.Compressed = compress ? 1 : 0;
    e.header.PackedSize = compress ? static_cast<int32_t>(e.stored.size()) : 0;
    entries_.push_back(std::move(e));
}

void PackageWriter::AddStored(const TVTResourceHeader& header, std::vector<uint8_t> stored) {
    // The header is left untouched, so its sizes must already match the stored bytes.
    entries_.push_back({header, std::move(stored)});
}

std::vector<uint8_t> PackageWriter::Bytes() const {
    std::vector<uint8_t> out(package::kMagic, package::kMagic + package::kMagicSize);
    PutInt(out, static_cast<uint32_t>(entries_.size()));
    for (const Entry& e : entries_) {
        uint8_t header[package::kHeaderSize];
        package::EncodeHeader(e.header, header);
        out.insert(out.end(), header, header + sizeof header);
        out.insert(out.end(), e.stored.begin(), e.stored.end());
    }
    return out;
}

bool PackageWriter::Write(const std::string& path) const {
    const std::vector<uint8_t> bytes = Bytes();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    // release hands the file to fclose so unique_ptr does not close it twice; a failed fclose also
    // yields false.
    return std::fclose(file.release()) == 0 && ok;
}

}  // namespace quarn
