// Pictures made by other programs, taken from Debian packages by tests/data/media/fetch-debian.sh:
// BMPs compared with FFmpeg's decoder, JPEGs with the codec library's own djpeg, and damaged files
// that must be refused or decoded, never crash.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "support/MediaTestSupport.h"
#include "media/picture/Picture.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace quarn::test {
namespace {

const std::string kDir = std::string(QUARN_BUILD_DIR) + "/testdata/debian-pictures";

class RealPicturesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The first fetch downloads the packages: it may take longer than a run of a program.
        fetch_ = RunProcess({"bash", std::string(QUARN_SOURCE_DIR) + "/tests/data/media/fetch-debian.sh", kDir},
                            {.Timeout = std::chrono::minutes(4)});
    }
    void SetUp() override {
        // No silent skip: without the files the tests fail with the fetch's own output.
        ASSERT_EQ(fetch_.ExitCode, 0) << "fetching the Debian test pictures failed (" << fetch_.Ending() << "):\n"
                                      << fetch_.Out << fetch_.Err;
    }

    static Picture Decode(const std::string& name) {
        const Bytes bytes = ReadBytes(kDir + "/" + name);
        const bool jpeg = name.find(".jp") != std::string::npos;
        return jpeg ? DecodeJpeg(bytes.data(), bytes.size()) : DecodeBmp(bytes.data(), bytes.size());
    }

    static RunResult fetch_;
};
RunResult RealPicturesTest::fetch_;

// FFmpeg's picture as 24-bit blue-green-red, rows top first.
Picture FfmpegReference(const std::string& path, int width, int height) {
    const RunResult r = RunProcess({"ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "bgr24", "-"});
    EXPECT_EQ(r.ExitCode, 0);
    Picture pic;
    pic.Width = width, pic.Height = height;
    pic.Pixels.assign(r.Out.begin(), r.Out.end());
    return pic;
}

TEST_F(RealPicturesTest, BmpsMatchFfmpeg) {
    struct Case {
        const char* file;
        const char* layout;
        int width, height;
    } cases[] = {
        {"wx-mask.bmp", "1-bit palette", 80, 80},
        {"sdl-icon.bmp", "4-bit palette", 32, 32},
        {"wx-pat4.bmp", "4-bit palette", 32, 32},
        {"sdl-sample.bmp", "8-bit palette", 408, 167},
        {"sdlimage-palette.bmp", "8-bit palette, version-5 header", 23, 42},
        {"wx-horse.bmp", "RLE8", 200, 200},
        {"wx-image.bmp", "24 bits", 80, 80},
        {"sdlimage-sample.bmp", "24 bits, version-5 header", 23, 42},
        {"sdl-axis.bmp", "32-bit bit fields, version-5 header", 50, 50},
        {"gdk-bitmasks.bmp", "32-bit bit fields", 350, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " (" + c.layout + ")");
        const Picture pic = Decode(c.file);
        EXPECT_TRUE(SamePixels(FfmpegReference(kDir + "/" + c.file, c.width, c.height), pic));
    }
}

TEST_F(RealPicturesTest, JpegsMatchDjpeg) {
    TempDir work;
    for (const char* file : {"sdlimage-sample.jpg" /* progressive */, "wx-horse.jpg" /* baseline 4:2:0 */,
                             "gdk-cat.jpg", "wx-cmyk.jpg"}) {
        SCOPED_TRACE(file);
        const RunResult r = RunProcess({"djpeg", "-bmp", "-outfile", "ref.bmp", kDir + "/" + file});
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        const Bytes reference = ReadBytes("ref.bmp");
        EXPECT_TRUE(SamePixels(DecodeBmp(reference.data(), reference.size()), Decode(file)));
    }
}

TEST_F(RealPicturesTest, DamagedFilesAreRefused) {
    for (const char* file : {"gdk-premature-end.jpg", "gdk-cve-2015-4491.bmp"}) {
        SCOPED_TRACE(file);
        EXPECT_THROW(Decode(file), PictureError);
    }
    // Files that broke other decoders: each is decoded or refused, read as BMP and as JPEG.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kDir + "/damaged")) {
        SCOPED_TRACE(entry.path().filename().string());
        const Bytes bytes = ReadBytes(entry.path().string());
        for (auto decode : {&DecodeBmp, &DecodeJpeg}) {
            try {
                const Picture pic = decode(bytes.data(), bytes.size());
                EXPECT_EQ(pic.Pixels.size(), size_t(pic.Width) * pic.Height * 3);
            } catch (const PictureError&) {
            }
        }
        ++files;
    }
    EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace quarn::test
