// quarn-pack end to end: packages it writes are read back by the package reader, listed and
// unpacked; bad input gives a message and a non-zero exit code.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/GccFalsePositive.h"
#include "support/MediaTestSupport.h"
#include "media/package/Resource.h"
#include "platform/Spawn.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace quarn::test {
namespace {

// The tests run the built executable as a child process, so they check exit codes and output
// exactly as a shell user would see them.
const std::string kTool = std::string(QUARN_BUILD_DIR) + "/quarn-pack";

// The tool with the arguments of a command line (split at blanks, double quotes group).
RunResult Pack(const std::string& args) {
    // The tool path becomes argv[0], and the split arguments follow it.
    std::vector<std::string> argv{kTool};
    for (std::string& arg : SplitCommandLine(args)) argv.push_back(std::move(arg));
    return RunProcess(argv);
}

class PackToolTest : public ::testing::Test {
protected:
    TempDir dir;
    // A 9 x 6 picture; the tests expect both its stored size and its pixels back.
    Picture picture = Gradient(9, 6);
    Bytes jpeg = ReadBytes(std::string(QUARN_SOURCE_DIR) + "/tests/data/media/flat-red-16x8.jpg");
    // Filled in SetUp with the 12 bytes 0x10 to 0x1B, which is 3 x 2 pixels at 2 bytes each, so
    // the tool must infer a BitCount of 16.
    Bytes sprPixels;  // 3 x 2 pixels, 16 bits each
    // The long run of 'a' gives the entry a payload that zlib can shrink.
    Bytes script = ToBytes(std::string(3000, 'a') + "\n[MAIN]\nQUIT\n");

    void SetUp() override {
        WriteBytes("pic.bmp", EncodeBmp24(picture));
        WriteBytes("photo.JPEG", jpeg);
        for (int i = 0; i < 12; ++i) sprPixels.push_back(uint8_t(0x10 + i));
        // The 3 x 2 size as two little-endian 16-bit values, ahead of the pixels.
        Bytes spr{3, 0, 2, 0};
        // GCC 12 reckons the inlined insert past the four bytes it has just grown from.
        QUARN_GCC_FALSE_POSITIVE_BEGIN("-Warray-bounds")
        QUARN_GCC_FALSE_POSITIVE_BEGIN("-Wstringop-overread")
        spr.insert(spr.end(), sprPixels.begin(), sprPixels.end());
        QUARN_GCC_FALSE_POSITIVE_END
        QUARN_GCC_FALSE_POSITIVE_END
        WriteBytes("tiles.spr", spr);
        WriteBytes("show.qrn", script);
        // UTF-8 file name; stored in Windows-1250.
        WriteBytes("\xC3\xA1rv\xC3\xADzt\xC5\xB1r\xC5\x91.txt", ToBytes("tükörfúrógép"));
    }
};

// Runs once plain and once with --compress. The --frame option comes after pic.bmp, so only photo
// gets the 3 x 2 frame.
TEST_F(PackToolTest, EveryKindRoundTripsThroughTheReader) {
    for (const bool compress : {false, true}) {
        SCOPED_TRACE(compress ? "compressed" : "plain");
        const std::string options = compress ? "--compress " : "";
        // Photo=photo.JPEG names the entry explicitly and checks that the upper-case extension is
        // still read as a JPEG.
        const RunResult made = Pack("create out.vtr " + options +
                                        "pic.bmp --frame 3x2 Photo=photo.JPEG tiles.spr show.qrn "
                                        "\xC3\xA1rv\xC3\xADzt\xC5\xB1r\xC5\x91.txt");
        ASSERT_EQ(made.ExitCode, 0) << made.Err;

        TVTResource reader;
        ASSERT_TRUE(reader.Open("out.vtr"));
        EXPECT_EQ(reader.EntryCount(), 5);
        // The entry is looked up as "PIC.BMP" to check that reading by name ignores case. The
        // pictures stay uncompressed in both runs.
        struct Case {
            std::string name;
            int kind, width, height, displayWidth, displayHeight, bitCount;
            bool compressed;
        } cases[] = {
            {"PIC.BMP", 1, 9, 6, 9, 6, 24, false},
            {"photo", 2, 16, 8, 3, 2, 24, false},
            {"tiles.spr", 3, 3, 2, 3, 2, 16, compress},
            {"show.qrn", 4, 0, 0, 0, 0, 0, compress},
            {"\xE1rv\xEDzt\xFBr\xF5.txt", 4, 0, 0, 0, 0, 0, compress},  // árvíztűrő in Windows-1250
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            TVTResourceEntry entry;
            ASSERT_TRUE(reader.ReadByName(c.name, entry)) << reader.LastError();
            EXPECT_EQ(entry.Kind, c.kind);
            EXPECT_EQ(entry.Width, c.width);
            EXPECT_EQ(entry.Height, c.height);
            EXPECT_EQ(entry.DisplayWidth, c.displayWidth);
            EXPECT_EQ(entry.DisplayHeight, c.displayHeight);
            EXPECT_EQ(entry.BitCount, c.bitCount);
            EXPECT_EQ(entry.Compressed != 0, c.compressed);
            // PackedSize is expected to be positive exactly when the entry is compressed, and 0
            // when it is stored plain.
            EXPECT_EQ(entry.PackedSize > 0, c.compressed);
        }
        // These reads check the payloads themselves: the picture entries decode to the same
        // pixels, and the raw entries return their bytes unchanged.
        TVTResourceEntry pic, photo, tiles, text, accented;
        ASSERT_TRUE(reader.ReadByName("pic.bmp", pic));
        EXPECT_TRUE(SamePixels(picture, *pic.Picture));
        ASSERT_TRUE(reader.ReadByName("photo", photo));
        EXPECT_TRUE(SamePixels(DecodeJpeg(jpeg.data(), jpeg.size()), *photo.Picture));
        ASSERT_TRUE(reader.ReadByName("tiles.spr", tiles));
        EXPECT_EQ(tiles.Data, sprPixels);
        ASSERT_TRUE(reader.ReadByName("show.qrn", text));
        EXPECT_EQ(text.Data, script);
        ASSERT_TRUE(reader.ReadByName("\xE1rv\xEDzt\xFBr\xF5.txt", accented));
        EXPECT_EQ(accented.Data, ToBytes("tükörfúrógép"));
    }
}

TEST_F(PackToolTest, ListsAndExtracts) {
    // Here --compress comes after pic.bmp, so only tiles.spr and the Név entry are compressed. The
    // name is given in UTF-8, stored in Windows-1250 and listed back in UTF-8.
    ASSERT_EQ(Pack("create out.vtr pic.bmp --compress tiles.spr N\xC3\xA9v=show.qrn").ExitCode, 0);
    const RunResult list = Pack("list out.vtr");
    EXPECT_EQ(list.ExitCode, 0);
    // Compressed sizes are taken from the package reader rather than written into the test.
    auto packedSize = [](const std::string& name) {
        TVTResource reader;
        TVTResourceEntry entry;
        EXPECT_TRUE(reader.Open("out.vtr") && reader.ReadByName(name, entry));
        return std::to_string(entry.PackedSize);
    };
    EXPECT_EQ(list.Out,
              "pic.bmp\tkind=1\tsize=" + std::to_string(EncodeBmp24(picture).size()) +
                  "\tpacked=0\tcompressed=0\twidth=9\theight=6\tdisplay_width=9\tdisplay_height=6\n"
                  "tiles.spr\tkind=3\tsize=12\tpacked=" + packedSize("tiles.spr") +
                  "\tcompressed=1\twidth=3\theight=2\tdisplay_width=3\tdisplay_height=2\n"
                  "N\xC3\xA9v\tkind=4\tsize=" + std::to_string(script.size()) + "\tpacked=" + packedSize("N\xE9v") +
                  "\tcompressed=1\twidth=0\theight=0\tdisplay_width=0\tdisplay_height=0\n");

    // Stored bytes, inflated when compressed; to a file or to standard output.
    EXPECT_EQ(Pack("extract out.vtr PIC.BMP pic-out.bmp").ExitCode, 0);
    EXPECT_EQ(ReadBytes("pic-out.bmp"), EncodeBmp24(picture));
    EXPECT_EQ(Pack("extract out.vtr tiles.spr tiles-out").ExitCode, 0);
    EXPECT_EQ(ReadBytes("tiles-out"), sprPixels);
    // "név" differs from the stored "Név" only in case, and the entry bytes come back on standard
    // output.
    const RunResult toStdout = RunProcess({kTool, "extract", "out.vtr", "n\xC3\xA9v"});
    EXPECT_EQ(toStdout.ExitCode, 0);
    EXPECT_EQ(ToBytes(toStdout.Out), script);
}

TEST_F(PackToolTest, ErrorsGiveAMessageAndAnExitCode) {
    WriteBytes("notpkg.vtr", ToBytes("Hello, this is no package"));
    WriteBytes("broken.bmp", ToBytes("BMnot really"));
    WriteBytes("odd.spr", Bytes{2, 0, 2, 0, 1, 2, 3});
    std::filesystem::create_directory("folder.bmp");
    // good.vtr gives the extract case a real package that lacks the requested entry.
    ASSERT_EQ(Pack("create good.vtr show.qrn").ExitCode, 0);
    struct Case {
        std::string args;
        int exitCode;
        std::string message;
    } cases[] = {
        {"create x.vtr missing.bmp", 1, "cannot read missing.bmp"},
        {"create x.vtr folder.bmp", 1, "cannot read folder.bmp"},
        {"create x.vtr " + std::string(41, 'n') + "=show.qrn", 1, "longer than 40 characters"},
        {"create x.vtr " + std::string(40, 'n') + "=show.qrn", 0, ""},
        {"create x.vtr a\xE2\x89\x88=show.qrn", 1, "characters that Windows-1250 lacks"},
        {"create x.vtr show.qrn SHOW.QRN=pic.bmp", 1, "given twice"},
        {"create x.vtr broken.bmp", 1, "broken.bmp: [Picture]"},
        {"create x.vtr odd.spr", 1, "does not match 2x2"},
        {"create x.vtr --frame 3 pic.bmp", 1, "--frame needs WIDTHxHEIGHT"},
        {"create x.vtr --bogus", 1, "unknown option --bogus"},
        {"create /nonexistent-dir/x.vtr show.qrn", 1, "cannot write"},
        {"list notpkg.vtr", 1, "notpkg.vtr is not a package"},
        {"list nothere.vtr", 1, "Cannot open file nothere.vtr"},
        {"extract good.vtr nothing", 1, "no entry nothing in good.vtr"},
        {"list", 2, "usage:"},
        {"", 2, "usage:"},
        {"frobnicate x", 2, "usage:"},
    };
    // Every create case writes x.vtr in the same folder, and each case checks both the exit code
    // and that its message appears somewhere in err.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const RunResult r = Pack(c.args);
        EXPECT_EQ(r.ExitCode, c.exitCode) << r.Err;
        EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
    }
}

}  // namespace
}  // namespace quarn::test
