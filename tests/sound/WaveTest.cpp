// Wave data: the chunk walk over intact and damaged files, the wave streams' reading, seeking and
// writing, and TWave's storage and file round trip.
#include "sound/Wave.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempDir.h"
#include "sound/SoundTestSupport.h"

namespace quarn::test {
namespace {

// 16-bit stereo has a block of 4 bytes, so data sizes in the walk cases below are cut to multiples
// of 4.
const Bytes kFmt16 = Fmt(1, 2, 44100, 16);  // block 4

// What opening one file must give: the messages, the exception text if any, and the format size,
// data size and data offset, counted from the file's start. The three sizes are not checked when
// an exception is expected.
struct WalkCase {
    const char* name;
    Bytes file;
    std::vector<std::string> messages;
    const char* raises;  // the exception's text, or null
    int64_t formatSize, dataSize, dataOffset;
};

std::vector<WalkCase> WalkCases() {
    // Offsets in the cases, worked from the chunk sizes. Canonical: 12 + 8 + 16 + 8 = 44. LIST
    // before fmt: 12 + 16 + 24 + 12 + 8 = 72. Odd junk: 12 + 8 + 3 + pad 1 + 24 + 8 = 56, or 55
    // without the pad. Second data chunk: 52 + 8 = 60.
    const Bytes data8 = Noise(8, 1);
    const Bytes list = ToBytes("INFOISFT");
    // A wrong RIFF or WAVE magic gives only this message. The chunks are still walked and the data
    // found.
    const char* invalid = "[DirectSound] Wave is invalid!";
    const Bytes canonical = WaveFile(kFmt16, data8);
    // Data sizes are cut to bytes present and whole frames: 42 present bytes under a stated 100000
    // give 40, and 7 bytes give 4. A format chunk claiming 2 GiB raises an exception, while a LIST
    // claiming 0x7FFFFFF0 only ends the walk with nothing found.
    return {
        {"canonical", canonical, {}, nullptr, 16, 8, 44},
        {"LIST before fmt, fact between fmt and data",
         Riff({{"LIST", list}, {"fmt ", kFmt16}, {"fact", Noise(4, 2)}, {"data", data8}}), {}, nullptr, 16, 8, 72},
        {"a chunk after the data", Riff({{"fmt ", kFmt16}, {"data", data8}, {"LIST", list}}), {}, nullptr, 16, 8, 44},
        {"a longer format record kept whole", WaveFile(Fmt(1, 2, 44100, 16, {}, {0x00, 0x00}), data8), {}, nullptr,
         20, 8, 48},
        {"RIFF magic wrong, chunks still walked", Riff({{"fmt ", kFmt16}, {"data", data8}}, "RIFX"), {invalid},
         nullptr, 16, 8, 44},
        {"WAVE magic wrong, chunks still walked", Riff({{"fmt ", kFmt16}, {"data", data8}}, "RIFF", "AVI "),
         {invalid}, nullptr, 16, 8, 44},
        {"empty file", {}, {}, nullptr, 0, 0, 0},
        {"1 byte", Bytes{'R'}, {}, "Stream read error", 0, 0, 0},
        {"11 bytes", Bytes(canonical.begin(), canonical.begin() + 11), {}, "Stream read error", 0, 0, 0},
        {"format chunk of 2 GiB in a small file", Riff({{"fmt ", kFmt16, 0x80000000u}, {"data", data8}}), {},
         "Stream read error", 0, 0, 0},
        {"format chunk cut short", Cat(Riff({}), Cat(ToBytes("fmt "), Bytes{16, 0, 0, 0, 1, 0, 2, 0})), {},
         "Stream read error", 0, 0, 0},
        {"data size 0xFFFFFFFF of a streaming writer", Riff({{"fmt ", kFmt16}, {"data", Noise(40, 3), 0xFFFFFFFFu}}),
         {}, nullptr, 16, 40, 44},
        {"data size beyond a cut file, rounded to whole frames",
         Riff({{"fmt ", kFmt16}, {"data", Noise(42, 4), 100000u}}), {}, nullptr, 16, 40, 44},
        {"data size not whole frames", Riff({{"fmt ", kFmt16}, {"data", Noise(7, 5)}}), {}, nullptr, 16, 4, 44},
        {"pad byte after an odd chunk skipped", Riff({{"junk", Noise(3, 6)}, {"fmt ", kFmt16}, {"data", data8}}), {},
         nullptr, 16, 8, 56},
        {"odd chunk without its pad", Riff({{"junk", Noise(3, 6), std::nullopt, false}, {"fmt ", kFmt16}, {"data", data8}}),
         {}, nullptr, 16, 8, 55},
        {"no data chunk", Riff({{"fmt ", kFmt16}}), {}, nullptr, 16, 0, 0},
        {"no format chunk", Riff({{"data", data8}}), {}, nullptr, 0, 8, 20},
        {"a chunk running past the end ends the walk", Riff({{"LIST", list, 0x7FFFFFF0u}, {"fmt ", kFmt16}}), {},
         nullptr, 0, 0, 0},
        {"three stray bytes at the end", Cat(WaveFile(kFmt16, data8), Bytes{'a', 'b', 'c'}), {}, nullptr, 16, 8, 44},
        {"a later data chunk replaces an earlier one", Riff({{"fmt ", kFmt16}, {"data", data8}, {"data", Noise(12, 7)}}),
         {}, nullptr, 16, 12, 60},
    };
}

TEST(WaveStream, ChunkWalkOverIntactAndDamagedFiles) {
    for (const WalkCase& c : WalkCases()) {
        SCOPED_TRACE(c.name);
        TMemoryStream file(c.file);
        RecordedMessages messages;
        TWaveStream wave(file, messages);
        if (c.raises) {
            try {
                wave.Open(false);
                ADD_FAILURE() << "no exception";
            } catch (const StreamReadError& e) {
                EXPECT_STREQ(e.what(), c.raises);
            }
        } else {
            wave.Open(false);
            EXPECT_EQ(wave.GetFormatSize(), c.formatSize);
            EXPECT_EQ(wave.GetDataSize(), c.dataSize);
            EXPECT_EQ(wave.DataOffset(), c.dataOffset);
            // The bytes are only compared where both a full format record and data were found.
            if (c.formatSize >= 16 && c.dataSize > 0) {
                // The sample bytes are the data chunk's own.
                Bytes read(size_t(c.dataSize));
                EXPECT_EQ(wave.Read(read.data(), int64_t(read.size())), c.dataSize);
                EXPECT_TRUE(std::equal(read.begin(), read.end(), c.file.begin() + c.dataOffset));
            }
        }
        EXPECT_EQ(messages.Texts, c.messages);
    }
}

TEST(WaveStream, ReadsAndSeeksStayInsideTheData) {
    const Bytes data = Noise(20, 8);
    TMemoryStream file(WaveFile(kFmt16, data));
    TWaveStream wave(file);
    wave.Open(false);
    uint8_t buffer[64];
    // Positions count from the data's start. From 12, a 64-byte read returns only the 8 bytes
    // left.
    EXPECT_EQ(wave.Seek(12, TSeekOrigin::Begin), 12);
    EXPECT_EQ(wave.Read(buffer, 64), 8);
    EXPECT_TRUE(std::equal(buffer, buffer + 8, data.begin() + 12));
    EXPECT_EQ(wave.Position(), 20);
    EXPECT_EQ(wave.Read(buffer, 64), 0);
    // Seeks clamp to 0..20: -10 from the start gives 0, 5 past the end gives 20, and -25 from 20
    // gives 0.
    EXPECT_EQ(wave.Seek(-10, TSeekOrigin::Begin), 0);
    EXPECT_EQ(wave.Seek(0, TSeekOrigin::End), 20);
    EXPECT_EQ(wave.Seek(5, TSeekOrigin::End), 20);
    EXPECT_EQ(wave.Seek(-25, TSeekOrigin::Current), 0);
    EXPECT_EQ(wave.Size(), 20);
}

TEST(WaveStream, MisuseIsReportedAndCarriesOn) {
    TMemoryStream file(WaveFile(kFmt16, Noise(8, 9)));
    RecordedMessages messages;
    TWaveStream wave(file, messages);
    uint8_t buffer[4];
    // Reading before Open and opening twice are each reported once. The second Open still walks
    // the file again.
    wave.ReadData(buffer, 4);
    wave.Open(false);
    wave.Open(false);
    EXPECT_EQ(messages.Texts, (std::vector<std::string>{"[DirectSound] Stream not opened!",
                                                        "[DirectSound] Stream has already been opened!"}));
    EXPECT_EQ(wave.GetDataSize(), 8);  // the second walk found the same

    // Writing into a file opened for reading stays inside its data chunk.
    const uint8_t ones[12] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    wave.Seek(4, TSeekOrigin::Begin);
    // From data offset 4 only 4 bytes fit before the data chunk ends. The file stays 44 + 8 = 52
    // bytes, and byte 48 (44 + 4) is the first one written.
    EXPECT_EQ(wave.Write(ones, 12), 4);
    EXPECT_EQ(file.Bytes().size(), 52u);
    EXPECT_EQ(file.Bytes()[48], 1);

    TMemoryStream out;
    RecordedMessages writeMessages;
    TWaveStream noFormat(out, writeMessages);
    // Opening for writing with no format set is reported rather than raised.
    noFormat.Open(true);
    EXPECT_EQ(writeMessages.Texts, std::vector<std::string>{"[DirectSound] Wave format is invalid!"});
}

TEST(Wave, StorageGrowsInBlocksOf8096Bytes) {
    TWave wave;
    wave.SetSize(1);
    // Storage grows in whole blocks: 1 byte and 8096 bytes take one block, and 8097 bytes take
    // two, 16192.
    EXPECT_EQ(wave.StorageSize(), 8096u);
    wave.Data()[0] = 42;
    wave.SetSize(8096);
    EXPECT_EQ(wave.StorageSize(), 8096u);
    wave.SetSize(8097);
    EXPECT_EQ(wave.StorageSize(), 16192u);
    EXPECT_EQ(wave.Data()[0], 42);  // kept across the growth
    // A negative size becomes 0 and releases the storage. A negative format size becomes 0 as
    // well.
    wave.SetSize(-5);
    EXPECT_EQ(wave.Size(), 0);
    EXPECT_EQ(wave.StorageSize(), 0u);
    wave.SetFormatSize(-1);
    EXPECT_EQ(wave.FormatSize(), 0);
}

TEST(Wave, SavesACompleteFileWithItsPadByteAndLoadsItBack) {
    const Bytes fmt8 = Fmt(1, 1, 8000, 8);  // one-byte frames: three bytes are three frames
    TWave wave;
    wave.SetFormatSize(16);
    std::copy(fmt8.begin(), fmt8.end(), wave.Format());
    wave.SetSize(3);
    wave.Data()[0] = 7, wave.Data()[1] = 8, wave.Data()[2] = 9;

    TMemoryStream out;
    wave.SaveToStream(out);
    const Bytes& file = out.Bytes();
    // 12 + 8 + 16 + 8 + 3 data bytes + 1 pad byte = 48.
    ASSERT_EQ(file.size(), 48u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), ToBytes("RIFF"));
    // The RIFF size is 48 - 8 = 40, which counts the pad byte. The data size field is 3, which
    // does not.
    EXPECT_EQ(file[4] | file[5] << 8, 40);
    EXPECT_EQ(Bytes(file.begin() + 36, file.begin() + 40), ToBytes("data"));
    EXPECT_EQ(file[40], 3);
    EXPECT_EQ(file[47], 0);  // the pad byte

    TWave back;
    TMemoryStream in(file);
    back.LoadFromStream(in);
    EXPECT_EQ(back.FormatSize(), 16);
    EXPECT_EQ(back.Size(), 3);
    EXPECT_EQ(back.Data()[2], 9);

    TWave copy;
    // Assign copies the format and data. Assign(nullptr) empties both.
    copy.Assign(&wave);
    EXPECT_EQ(copy.Size(), 3);
    EXPECT_TRUE(std::equal(copy.Format(), copy.Format() + 16, fmt8.begin()));
    copy.Assign(nullptr);
    EXPECT_EQ(copy.Size(), 0);
    EXPECT_EQ(copy.FormatSize(), 0);
}

TEST(Wave, SavesNothingWithoutFormatOrData) {
    TWave wave;
    TMemoryStream out;
    // Neither save writes anything: the first has no format and no data, and the second has data
    // but no format.
    wave.SaveToStream(out);
    wave.SetSize(10);
    wave.SaveToStream(out);
    EXPECT_TRUE(out.Bytes().empty());
}

TEST(WaveFileStream, OpensThroughTheCaseInsensitiveLookupOrRaises) {
    TempDir dir;
    WriteBytes("Sound.wav", WaveFile(kFmt16, Noise(16, 10)));
    // The upper-case name finds Sound.wav through the case-insensitive lookup.
    TWaveFileStream wave("SOUND.WAV", TFileMode::OpenRead);
    wave.Open(false);
    EXPECT_EQ(wave.GetDataSize(), 16);

    std::filesystem::create_directory("folder.wav");
    // A missing file and a directory both raise FileOpenError with the name in its text.
    for (const char* name : {"missing.wav", "folder.wav"}) {
        try {
            TWaveFileStream missing(name, TFileMode::OpenRead);
            ADD_FAILURE() << name << " opened";
        } catch (const FileOpenError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Cannot open file ") + name);
        }
    }
}

TEST(WaveFileStream, WritesAFileThatReadsBack) {
    TempDir dir;
    const Bytes samples = Noise(1001, 11);
    {
        TWaveFileStream out("new.wav", TFileMode::Create);
        out.SetFormatSize(16);
        std::copy(kFmt16.begin(), kFmt16.end(), out.FormatData());
        out.Open(true);
        // Two writes, 1000 bytes and then 1, so the header has to count the data across calls.
        out.WriteBuffer(samples.data(), 1000);
        out.WriteBuffer(samples.data() + 1000, 1);
    }  // completed when destroyed
    const Bytes file = ReadBytes("new.wav");
    // 44 header bytes + 1001 data bytes + 1 pad byte for the odd size.
    ASSERT_EQ(file.size(), 44u + 1001 + 1);
    // The RIFF size counts the pad, 44 - 8 + 1002 = 1038, while the data size is 1001. Only the
    // low two bytes are compared, and both values fit in them.
    EXPECT_EQ(file[4] | file[5] << 8, 44 - 8 + 1002);
    EXPECT_EQ(file[40] | file[41] << 8, 1001);
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), file.begin() + 44));
}

}  // namespace
}  // namespace quarn::test
