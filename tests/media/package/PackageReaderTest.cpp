// The package reader against packages laid out byte by byte here, from the format's own table, so
// that an offset mistake shared by the package writer and the reader cannot hide.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <optional>

#include "support/MediaTestSupport.h"
#include "media/package/Resource.h"
#include "support/TempDir.h"

namespace quarn::test {
namespace {

// One entry as the format table lays it out.
struct RawEntry {
    // The name as given; only its first 40 bytes reach the header, so a longer name is cut there.
    std::string name;
    uint8_t kind = 4;
    Bytes data = {};
    std::optional<int64_t> size = std::nullopt;  // none: the data's length
    // Written as given even when compressed is 0; the uncompressed path must not use it to find
    // the next entry.
    int32_t packedSize = 0;
    uint8_t compressed = 0;
    int nameLengthByte = -1;  // -1: the name's length
    // Each of these is a 4-byte little-endian field at its own offset from 44 to 79.
    int32_t bitCount = 0, displayWidth = 0, displayHeight = 0, tagA = 0, tagB = 0, width = 0, height = 0;
    uint8_t useTags = 0;
    uint8_t reserved1[2] = {0, 0}, reserved2[2] = {0, 0};
};

// Writes only the low 4 bytes in little-endian order, so an int64_t such as -5 becomes 0xFFFFFFFB
// and larger values lose their high bytes.
void PutLe(Bytes& out, size_t at, int64_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(uint64_t(v) >> (8 * i));
}

// Builds the fixed 84-byte header followed by the data; with name "Sheet" byte 0 is 5, bytes 1 to
// 5 hold the name, 6 to 40 hold 0xAA and byte 41 the kind.
Bytes EntryBytes(const RawEntry& e) {
    Bytes h(84, 0);
    h[0] = uint8_t(e.nameLengthByte >= 0 ? e.nameLengthByte : int(e.name.size()));
    for (size_t i = 0; i < 40; ++i) h[1 + i] = i < e.name.size() ? uint8_t(e.name[i]) : 0xAA;  // bytes past the name are ignored
    h[41] = e.kind;
    h[42] = e.reserved1[0], h[43] = e.reserved1[1];
    PutLe(h, 44, e.bitCount);
    PutLe(h, 48, e.displayWidth);
    PutLe(h, 52, e.displayHeight);
    PutLe(h, 56, e.tagA);
    PutLe(h, 60, e.tagB);
    PutLe(h, 64, e.size.value_or(int64_t(e.data.size())));
    PutLe(h, 68, e.packedSize);
    PutLe(h, 72, e.width);
    PutLe(h, 76, e.height);
    h[80] = e.useTags;
    h[81] = e.compressed;
    h[82] = e.reserved2[0], h[83] = e.reserved2[1];
    h.insert(h.end(), e.data.begin(), e.data.end());
    return h;
}

// The magic, then a 4-byte entry count, then the entries back to back; with the default 14-byte
// magic the count sits at offset 14 and the first header at 18.
Bytes PackageBytes(const std::vector<RawEntry>& entries, int64_t count = -1, const std::string& magic = "VTResource1.00") {
    Bytes out(magic.begin(), magic.end());
    out.resize(out.size() + 4);
    // -1 means the real number of entries; 0, huge or other negative counts are written as given
    // so a test can lie about the count.
    PutLe(out, magic.size(), count >= 0 || count < -1 ? count : int64_t(entries.size()));
    for (const RawEntry& e : entries) {
        const Bytes b = EntryBytes(e);
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

// Packs at level 9 and trims the buffer to the length compress2 reports.
Bytes Zlib(const Bytes& data) {
    uLongf size = compressBound(uLong(data.size()));
    Bytes out(size);
    compress2(out.data(), &size, data.data(), uLong(data.size()), 9);
    out.resize(size);
    return out;
}

// Kind 5 with the zlib bytes as data; Size defaults to the plain length but can be set apart from
// it, above or below.
RawEntry Compressed(const std::string& name, const Bytes& plain, std::optional<int64_t> size = {}) {
    RawEntry e{name, 5, Zlib(plain)};
    e.compressed = 1;
    e.packedSize = int32_t(e.data.size());
    e.size = size.value_or(int64_t(plain.size()));
    return e;
}

std::string DataText(const TVTResourceEntry& entry) { return std::string(entry.Data.begin(), entry.Data.end()); }

class PackageReaderTest : public ::testing::Test {
protected:
    TempDir dir;

    // Returns the name so the call can be passed straight to Open.
    std::string Write(const Bytes& bytes, const std::string& name = "pkg.vtr") {
        WriteBytes(name, bytes);
        return name;
    }
};

// Every field gets a distinct value, so a field read from a shifted offset shows as a wrong value,
// and 0x0A0B0C0D has four distinct bytes so reversed byte order shows too.
TEST_F(PackageReaderTest, HeaderFieldsComeFromTheirOffsets) {
    RawEntry e{"Sheet", 9, ToBytes("abc")};
    e.bitCount = 16, e.displayWidth = 32, e.displayHeight = 24, e.tagA = -7, e.tagB = 0x12345678;
    e.packedSize = 0x0A0B0C0D, e.width = 640, e.height = 480, e.useTags = 5;
    e.reserved1[0] = 0x11, e.reserved1[1] = 0x22, e.reserved2[0] = 0x33, e.reserved2[1] = 0x44;
    TVTResource reader;
    ASSERT_TRUE(reader.Open(Write(PackageBytes({e}))));
    EXPECT_EQ(reader.EntryCount(), 1);
    TVTResourceEntry entry;
    // The lookup is written in lower case against the stored "Sheet", so name matching ignores
    // ASCII case.
    ASSERT_TRUE(reader.ReadByName("sheet", entry)) << reader.LastError();
    EXPECT_EQ(entry.NameString(), "Sheet");
    // Byte 0 of Name is the stored length byte and byte 6 is the first filler byte after the
    // five-letter name.
    EXPECT_EQ(entry.Name[0], 5);
    EXPECT_EQ(entry.Name[6], 0xAA);  // the ignored bytes are carried along
    EXPECT_EQ(entry.Kind, 9);
    EXPECT_EQ(entry.Reserved1[0], 0x11);
    EXPECT_EQ(entry.Reserved1[1], 0x22);
    EXPECT_EQ(entry.BitCount, 16);
    EXPECT_EQ(entry.DisplayWidth, 32);
    EXPECT_EQ(entry.DisplayHeight, 24);
    EXPECT_EQ(entry.TagA, -7);
    EXPECT_EQ(entry.TagB, 0x12345678);
    // Size came from the data's length because the entry set none.
    EXPECT_EQ(entry.Size, 3);
    EXPECT_EQ(entry.PackedSize, 0x0A0B0C0D);
    EXPECT_EQ(entry.Width, 640);
    EXPECT_EQ(entry.Height, 480);
    EXPECT_EQ(entry.UseTags, 5);
    EXPECT_EQ(entry.Compressed, 0);
    EXPECT_EQ(entry.Reserved2[0], 0x33);
    EXPECT_EQ(entry.Reserved2[1], 0x44);
    // A kind outside 1 to 5 is found but loads nothing.
    EXPECT_FALSE(entry.Picture);
    EXPECT_TRUE(entry.Data.empty());
}

TEST_F(PackageReaderTest, FindsEntriesByName) {
    const Picture gradient = Gradient(7, 5);
    const Bytes bmp = EncodeBmp24(gradient);
    // A JPEG whose stored bytes end with trailing bytes the decoder does not read.
    const Bytes jpeg = ReadBytes(std::string(QUARN_SOURCE_DIR) + "/tests/data/media/flat-red-16x8.jpg");
    // The extra bytes make the stored Size longer than what the JPEG decoder reads, so AfterPhoto
    // is found only if the reader steps over the whole Size.
    Bytes jpegWithTail = jpeg;
    jpegWithTail.insert(jpegWithTail.end(), {1, 2, 3, 4});
    // Five thousand equal bytes pack far below their Size, so stepping by Size instead of
    // PackedSize would land inside later entries.
    const Bytes longText(5000, 'q');
    const std::vector<RawEntry> entries = {
        {"Alpha", 4, ToBytes("first")},
        {"ALPHA", 4, ToBytes("second")},
        Compressed("Packed", longText),
        {"AfterPacked", 4, ToBytes("after packed")},
        {"Photo", 2, jpegWithTail},
        {"AfterPhoto", 3, ToBytes("after photo")},
        {"Picture", 1, bmp},
        {"\xC9VA", 4, ToBytes("accented")},  // ÉVA in Windows-1250
        {"Odd", 6, ToBytes("zzz")},
        {"Last", 5, ToBytes("last")},
    };
    struct Case {
        std::string query;
        bool found;
        std::string data;  // expected Data, for raw kinds
    } cases[] = {
        {"alpha", true, "first"},  // case differs; the earlier entry wins
        {"ALPHA", true, "first"},
        {"packed", true, std::string(longText.begin(), longText.end())},
        {"afterPACKED", true, "after packed"},  // reached past a compressed entry (skipped by PackedSize)
        {"photo", true, ""},
        {"afterphoto", true, "after photo"},  // reached past a JPEG entry
        {"picture", true, ""},
        {"\xC9VA", true, "accented"},
        {"\xE9va", false, ""},  // accented letters match only byte for byte
        {"\xE9VA", false, ""},
        {"odd", true, ""},
        {"last", true, "last"},
        {"Alph", false, ""},
        {"", false, ""},
        {"alpha", true, "first"},  // the same reader again: every lookup rewinds
    };
    TVTResource reader;
    ASSERT_TRUE(reader.Open(Write(PackageBytes(entries))));
    for (const Case& c : cases) {
        SCOPED_TRACE("query " + c.query);
        TVTResourceEntry entry;
        // On a miss the reader must report the query in its error text and leave the entry's name
        // length and kind at zero.
        ASSERT_EQ(reader.ReadByName(c.query, entry), c.found) << reader.LastError();
        if (!c.found) {
            EXPECT_EQ(reader.LastError(), c.query + " resource not found! (ReadByName, ReadByNumber)");
            EXPECT_EQ(entry.Name[0], 0);
            EXPECT_EQ(entry.Kind, 0);
            continue;
        }
        EXPECT_EQ(DataText(entry), c.data);
        // Only kinds 1 and 2 produce a Picture; the other kinds found here leave it empty.
        EXPECT_EQ(entry.Picture != nullptr, entry.Kind == 1 || entry.Kind == 2);
    }

    TVTResourceEntry photo, picture;
    ASSERT_TRUE(reader.ReadByName("Photo", photo));
    ASSERT_TRUE(photo.Picture);
    // The JPEG is 16 by 8 and decodes to a flat colour; the BMP must give back the gradient it was
    // encoded from.
    EXPECT_TRUE(SamePixels(MakePicture(16, 8, [](int, int) { return 0xFE0000u; }), *photo.Picture, 2));
    ASSERT_TRUE(reader.ReadByName("Picture", picture));
    ASSERT_TRUE(picture.Picture);
    EXPECT_TRUE(SamePixels(gradient, *picture.Picture));
    // FreeEntry drops the decoded picture but keeps the header fields read with it.
    TVTResource::FreeEntry(picture);
    EXPECT_FALSE(picture.Picture);
    EXPECT_EQ(picture.Kind, 1);  // FreeEntry leaves the header
}

TEST_F(PackageReaderTest, EmptyPackageFindsNothing) {
    TVTResource reader;
    // EntryCount 0, even with an entry physically present after it.
    ASSERT_TRUE(reader.Open(Write(PackageBytes({{"Here", 4, ToBytes("x")}}, 0))));
    EXPECT_EQ(reader.EntryCount(), 0);
    TVTResourceEntry entry;
    EXPECT_FALSE(reader.ReadByName("Here", entry));
    EXPECT_EQ(reader.LastError(), "Here resource not found! (ReadByName, ReadByNumber)");
}

TEST_F(PackageReaderTest, RefusesAWrongMagic) {
    const Bytes valid = PackageBytes({{"A", 4, ToBytes("a")}});
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"other version", PackageBytes({{"A", 4, ToBytes("a")}}, -1, "VTResource1.01")},
        {"lower case", PackageBytes({{"A", 4, ToBytes("a")}}, -1, "vtresource1.00")},
        {"first byte", PackageBytes({{"A", 4, ToBytes("a")}}, -1, "WTResource1.00")},
        {"cut inside the magic", Bytes(valid.begin(), valid.begin() + 9)},
        {"empty file", Bytes{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TVTResource reader;
        EXPECT_FALSE(reader.Open(Write(c.bytes)));
        EXPECT_EQ(reader.LastError(), "Not Vantor resource file! (Open/Load)");
        EXPECT_EQ(reader.EntryCount(), 0);
        TVTResourceEntry entry;
        EXPECT_FALSE(reader.ReadByName("A", entry));  // the file stays attached; nothing is found
    }
}

// A name that does not exist and a name that is a directory both throw FileOpenError carrying the
// name as given.
TEST_F(PackageReaderTest, MissingFileThrowsCannotOpen) {
    std::filesystem::create_directory("folder.vtr");
    for (const std::string name : {"nosuch.vtr", "folder.vtr"}) {
        TVTResource reader;
        try {
            reader.Open(name);
            ADD_FAILURE() << name << " opened";
        } catch (const FileOpenError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file " + name);
        }
    }
}

TEST_F(PackageReaderTest, PackageNameIsResolvedAndReopenedAfterClose) {
    std::filesystem::create_directory("Res");
    Write(PackageBytes({{"Font", 4, ToBytes("glyphs")}}), "Res/Fonts16bit.vtr");
    TVTResourceEntry entry;
    {
        TVTResource reader;
        // The name is given in upper case with a backslash while the file on disk is
        // Res/Fonts16bit.vtr, so the reader must map the separator and find the file without
        // regard to case.
        ASSERT_TRUE(reader.Open("RES\\FONTS16BIT.VTR"));
        EXPECT_TRUE(reader.Open("another name"));  // already open: true at once
        // FileName keeps the spelling passed to the first Open, not the resolved path.
        EXPECT_EQ(reader.FileName(), "RES\\FONTS16BIT.VTR");
        reader.Close();
        EXPECT_EQ(reader.EntryCount(), 0);
        // After Close the entry count is zero, and ReadByName opens the same file again by itself.
        ASSERT_TRUE(reader.ReadByName("font", entry));  // re-opens the package
        EXPECT_EQ(reader.EntryCount(), 1);
    }
    EXPECT_EQ(DataText(entry), "glyphs");  // the payload outlives the reader
}

TEST_F(PackageReaderTest, CompressedEntries) {
    Bytes plain(100);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = uint8_t(i * 7);
    Bytes damaged = Zlib(plain);
    // Byte 2 is the first byte after the 2-byte zlib header, so the deflate data itself is
    // damaged, not only its checksum.
    damaged[damaged.size() / 2] ^= 0x55;
    damaged[2] ^= 0xFF;
    RawEntry damagedEntry = Compressed("E", plain);
    damagedEntry.data = damaged;
    const Bytes flat(640 * 480 * 2, 0);  // a flat 640 x 480 picture packs into about 1 KB
    // Just over 3 MB of varied bytes makes the reader's output buffer grow while it inflates
    // rather than fit in one block.
    Bytes large(3 * 1024 * 1024 + 5);  // more than one output block: the output grows as it inflates
    for (size_t i = 0; i < large.size(); ++i) large[i] = uint8_t(i * 7 + i / 4093);
    struct Case {
        const char* what;
        RawEntry entry;
        enum { Loads, Throws } result;
        Bytes expected;
    } cases[] = {
        {"exact", Compressed("E", plain), Case::Loads, plain},
        {"surplus output is not read", Compressed("E", plain, 60), Case::Loads, Bytes(plain.begin(), plain.begin() + 60)},
        {"stream ends before Size", Compressed("E", plain, 101), Case::Throws, {}},
        {"damaged stream", damagedEntry, Case::Throws, {}},
        {"flat picture", Compressed("E", flat), Case::Loads, flat},
        {"several output blocks", Compressed("E", large), Case::Loads, large},
        {"several output blocks, surplus not read", Compressed("E", large, int64_t(large.size()) - 3), Case::Loads,
         Bytes(large.begin(), large.end() - 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TVTResource reader;
        ASSERT_TRUE(reader.Open(Write(PackageBytes({c.entry}))));
        TVTResourceEntry entry;
        if (c.result == Case::Throws) {
            try {
                reader.ReadByName("e", entry);
                ADD_FAILURE() << "no exception";
            } catch (const DecompressionError& e) {
                // Every inflate failure, whether the stream ends early or is corrupt, reports the
                // same text.
                EXPECT_STREQ(e.what(), "error");
            }
            continue;
        }
        ASSERT_TRUE(reader.ReadByName("e", entry)) << reader.LastError();
        EXPECT_EQ(entry.Data, c.expected);
        // PackedSize reports the zlib length as stored, whatever Size says.
        EXPECT_EQ(entry.PackedSize, int32_t(c.entry.data.size()));
    }
    // Backs the 1 KB figure claimed for the flat picture above.
    EXPECT_LT(Zlib(flat).size(), 1200u);
}

TEST_F(PackageReaderTest, DamagedPackages) {
    const Bytes bmp = EncodeBmp24(Gradient(4, 4));
    RawEntry tooLarge{"E", 4, ToBytes("abc"), 1 << 30};  // Size far beyond the file
    RawEntry negative{"E", 4, ToBytes("abc"), -5};
    RawEntry negativeSkipped{"Before", 4, ToBytes("abc"), -84};  // would step back onto itself
    RawEntry inflatesTooFar = Compressed("E", ToBytes("abcdef"));
    // Deflate cannot expand data much beyond about 1032 to 1, so a Size 1033 times PackedSize can
    // be refused as damaged.
    inflatesTooFar.size = int64_t(inflatesTooFar.packedSize) * 1033;
    Bytes noise(3000);
    // Bytes with no short repeating pattern, so the packed stream is long enough for the 100-byte
    // cut below to fall inside it.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t((i * 2654435761u) >> 13);
    Bytes packedCut = PackageBytes({Compressed("E", noise)});
    packedCut.resize(packedCut.size() - 100);
    // One byte more than the BMP holds, so the entry claims a byte past the end of the file.
    RawEntry pictureTooLarge{"E", 1, bmp, int64_t(bmp.size()) + 1};
    RawEntry longName{std::string(40, 'N') + "ignored", 4, ToBytes("forty")};
    // A length byte above 40 is capped at the 40 name bytes, which is why the 40-letter query
    // still matches.
    longName.nameLengthByte = 200;
    Bytes cutInHeader = PackageBytes({{"A", 4, ToBytes("a")}, {"E", 4, ToBytes("e")}});
    // The package is 18 + 85 + 85 bytes long, so cutting 60 leaves the second entry's first 25
    // header bytes, name included.
    cutInHeader.resize(cutInHeader.size() - 60);
    Bytes cutInData = PackageBytes({{"E", 4, ToBytes("abcdef")}});
    // Four of the six data bytes remain.
    cutInData.resize(cutInData.size() - 2);
    Bytes cutInPicture = PackageBytes({{"E", 1, bmp}});
    cutInPicture.resize(cutInPicture.size() - 20);

    enum Result { NotFound, Damaged, Found, Throws };
    struct Case {
        const char* what;
        Bytes package;
        std::string query;
        Result result;
        std::string data;
    } cases[] = {
        {"Size beyond the file", PackageBytes({tooLarge}), "E", Damaged, ""},
        {"negative Size", PackageBytes({negative}), "E", Damaged, ""},
        {"negative Size of a skipped entry", PackageBytes({negativeSkipped, {"E", 4, ToBytes("e")}}, 1000000), "E", Damaged, ""},
        {"Size beyond what zlib can inflate to", PackageBytes({inflatesTooFar}), "E", Damaged, ""},
        {"packed data cut by the end of the file", packedCut, "E", Throws, ""},
        {"picture cut short", PackageBytes({pictureTooLarge}), "E", Damaged, ""},
        {"name length byte above 40", PackageBytes({longName}), std::string(40, 'n'), Found, "forty"},
        {"negative EntryCount", PackageBytes({{"E", 4, ToBytes("e")}}, -3), "E", NotFound, ""},
        {"absurd EntryCount, entry present", PackageBytes({{"A", 4, ToBytes("a")}, {"E", 4, ToBytes("e")}}, 0x7FFFFFFF), "E", Found, "e"},
        {"absurd EntryCount, entry absent", PackageBytes({{"A", 4, ToBytes("a")}}, 0x7FFFFFFF), "E", NotFound, ""},
        {"header cut by the end of the file", cutInHeader, "E", Damaged, ""},
        {"header cut, other name", cutInHeader, "X", NotFound, ""},
        {"data cut by the end of the file", cutInData, "E", Damaged, ""},
        {"picture data cut by the end of the file", cutInPicture, "E", Damaged, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TVTResource reader;
        // Every case opens fine; damage shows only when ReadByName walks the entries.
        ASSERT_TRUE(reader.Open(Write(c.package)));
        TVTResourceEntry entry;
        if (c.result == Throws) {
            // A packed stream cut off by the end of the file is reported by throwing, not as
            // damage in LastError.
            EXPECT_THROW(reader.ReadByName(c.query, entry), DecompressionError);
            continue;
        }
        const bool found = reader.ReadByName(c.query, entry);
        EXPECT_EQ(found, c.result == Found) << reader.LastError();
        if (c.result == Found) {
            EXPECT_EQ(DataText(entry), c.data);
        }
        if (c.result == NotFound) {
            EXPECT_EQ(reader.LastError(), c.query + " resource not found! (ReadByName, ReadByNumber)");
        }
        // A damaged entry leaves neither data nor a picture behind.
        if (c.result == Damaged) {
            EXPECT_NE(reader.LastError().find("damaged"), std::string::npos) << reader.LastError();
            EXPECT_TRUE(entry.Data.empty());
            EXPECT_FALSE(entry.Picture);
        }
    }
}

TEST_F(PackageReaderTest, DamagedPictureEntryThrows) {
    Bytes bmp = EncodeBmp24(Gradient(4, 4));
    // The first byte of the BMP signature is broken, and entry J below is kind 2 with bytes that
    // are not a JPEG.
    bmp[0] = 'X';
    TVTResource reader;
    ASSERT_TRUE(reader.Open(Write(PackageBytes({{"E", 1, bmp}, {"J", 2, ToBytes("not a jpeg")}}))));
    TVTResourceEntry entry;
    // A picture that fails to decode throws PictureError rather than setting a damaged message.
    EXPECT_THROW(reader.ReadByName("E", entry), PictureError);
    EXPECT_THROW(reader.ReadByName("J", entry), PictureError);
}

}  // namespace
}  // namespace quarn::test
