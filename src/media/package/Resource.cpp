/*
 * TVTResource wraps one PackageScanner: Open creates it and checks the magic, ReadByName rewinds
 * and scans the headers in file order until a name matches, and LoadEntryData then reads that
 * entry's payload by Kind. Each lookup restarts from the first entry, and failures leave a message
 * in LastError_.
 */
#include "media/package/Resource.h"

#include <algorithm>

#include "media/package/PackageScanner.h"
#include "platform/ResolvePath.h"

namespace quarn {

TVTResource::TVTResource() = default;
TVTResource::~TVTResource() = default;

int32_t TVTResource::EntryCount() const { return Stream ? Stream->EntryCount() : 0; }
int32_t TVTResource::EntriesRead() const { return Stream ? Stream->EntriesRead() : 0; }

bool TVTResource::Open(const std::string& fileName) {
    // A later Open with another name keeps the package already open.
    if (Stream) return true;
    FileName_ = fileName;
    Stream = std::make_unique<PackageScanner>(ResolveScriptPath(fileName), fileName);
    if (!Stream->MagicOk()) {
        LastError_ = "Not Vantor resource file! (Open/Load)";
        return false;
    }
    return true;
}

void TVTResource::Close() { Stream.reset(); }

void TVTResource::Rewind() {
    Open(FileName_);  // re-opens only a closed reader; a bad magic leaves EntryCount at 0
    Stream->Rewind();
}

bool TVTResource::ReadByName(const std::string& name, TVTResourceEntry& entry) {
    Rewind();
    // header refers to the entry's own base, so NextHeader fills the entry's header fields
    // directly.
    TVTResourceHeader& header = entry;
    while (Stream->NextHeader(header)) {
        if (package::NamesMatch(header.NameString(), name)) {
            // Only the first matching name counts; when its data is damaged, the lookup fails
            // without looking for a later entry of the same name.
            if (Stream->HeaderComplete() && LoadEntryData(entry)) return true;
            entry = {};
            LastError_ = name + " resource damaged! (ReadByName)";
            return false;
        }
        // A negative stored size leaves no position for the next header, so the scan stops.
        if (!Stream->SkipData(header)) {
            entry = {};
            LastError_ = name + " resource not found, package damaged! (ReadByName)";
            return false;
        }
    }
    entry = {};
    LastError_ = name + " resource not found! (ReadByName, ReadByNumber)";
    return false;
}

bool TVTResource::LoadEntryData(TVTResourceEntry& entry) {
    switch (entry.Kind) {
        case 1:
        case 2: {
            // A picture's bytes are read whole, so that the decoder can read no byte outside them.
            std::vector<uint8_t> bytes;
            if (!Stream->ReadPayload(entry, bytes)) return false;
            // Kind 1 decodes as BMP and 2 as JPEG; a decoder's exception passes out through
            // ReadByName.
            entry.Picture = std::make_unique<Picture>(entry.Kind == 1 ? DecodeBmp(bytes.data(), bytes.size())
                                                                      : DecodeJpeg(bytes.data(), bytes.size()));
            return true;
        }
        case 3:
        case 4:
        case 5:
            return Stream->ReadPayload(entry, entry.Data);
        default:
            // Kinds outside 1 to 5 succeed without reading their stored data.
            return true;  // found, nothing to load
    }
}

void TVTResource::FreeEntry(TVTResourceEntry& entry) {
    entry.Picture.reset();
    // Assigning an empty vector releases Data's storage, not just its contents.
    entry.Data = {};
}

}  // namespace quarn
