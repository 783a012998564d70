#pragma once
// Writes resource packages: the magic, the entry count, then each entry header with its data.
#include <cstdint>
#include <string>
#include <vector>

#include "media/package/Resource.h"

namespace quarn {

class PackageWriter {
public:
    // Adds an entry. Size is set from data; with compress, data is stored as one zlib stream
    // (window bits 15) and PackedSize and Compressed are set, otherwise they are cleared.
    void Add(const TVTResourceHeader& header, const std::vector<uint8_t>& data, bool compress);
    // Adds an entry whose stored bytes are taken as they are, its header unchanged: for a stream
    // compressed elsewhere, or a damaged one. The header says how many bytes are stored (PackedSize
    // when Compressed, else Size).
    void AddStored(const TVTResourceHeader& header, std::vector<uint8_t> stored);

    // The whole package as bytes.
    std::vector<uint8_t> Bytes() const;
    // Writes the package; false when the file cannot be written.
    bool Write(const std::string& path) const;

private:
    struct Entry {
        TVTResourceHeader header;
        std::vector<uint8_t> stored;
    };
    std::vector<Entry> entries_;
};

// Fills the header's Name from Windows-1250 bytes (at most 40; longer names are cut).
void SetEntryName(TVTResourceHeader& header, const std::string& cp1250Name);

}  // namespace quarn
