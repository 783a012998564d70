// Package lookups and picture loads as the loaders do them, and the JPEG path beside a plain
// libjpeg-turbo decode of the same bytes in the same run.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "media/Resource.h"
#include "pack/PackageWriter.h"

namespace quarn {
namespace {

constexpr int kWidth = 640, kHeight = 480;

// A photo-like 640 x 480 picture: smooth shapes with some grain, so the JPEG is of a usual size.
Picture PhotoLike() {
    Picture pic;
    pic.Width = kWidth, pic.Height = kHeight;
    pic.Pixels.resize(size_t(kWidth) * kHeight * 3);
    uint32_t seed = 12345;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = int(seed >> 28) - 8;
            uint8_t* p = pic.Row(y) + 3 * x;
            p[0] = uint8_t(std::clamp(128 + int(100 * std::sin(x / 37.0) * std::cos(y / 23.0)) + grain, 0, 255));
            p[1] = uint8_t(std::clamp((x + y) * 255 / (kWidth + kHeight) + grain, 0, 255));
            p[2] = uint8_t(std::clamp(255 - y * 255 / kHeight + grain, 0, 255));
        }
    return pic;
}

std::vector<uint8_t> EncodeJpeg(const Picture& pic) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = JDIMENSION(pic.Width), c.image_height = JDIMENSION(pic.Height);
    c.input_components = 3, c.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(pic.Row(int(c.next_scanline)));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return out;
}

std::vector<uint8_t> EncodeBmp(const Picture& pic, const std::string& scratch) {
    if (!WriteBmp24(scratch, pic.Width, pic.Height, pic.Pixels.data())) throw std::runtime_error("cannot write " + scratch);
    std::vector<uint8_t> bytes(std::filesystem::file_size(scratch));
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(scratch.c_str(), "rb"), std::fclose);
    if (std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) throw std::runtime_error("short read");
    return bytes;
}

TVTResourceHeader Header(const std::string& name, uint8_t kind, int width = 0, int height = 0) {
    TVTResourceHeader h;
    SetEntryName(h, name);
    h.Kind = kind;
    h.Width = h.DisplayWidth = width;
    h.Height = h.DisplayHeight = height;
    return h;
}

// The packages live in a temporary folder for the whole run.
struct Fixture {
    std::filesystem::path dir;
    std::string many;      // 1000 raw entries of 2 KB
    std::string pictures;  // a JPEG and a BMP of 640 x 480
    std::vector<uint8_t> jpeg;

    Fixture() {
        std::string templ = (std::filesystem::temp_directory_path() / "quarn-bench-XXXXXX").string();
        if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
        dir = templ;
        many = (dir / "many.vtr").string();
        pictures = (dir / "pictures.vtr").string();

        PackageWriter manyWriter;
        for (int i = 0; i < 1000; ++i)
            manyWriter.Add(Header("Entry" + std::to_string(i), 4), std::vector<uint8_t>(2048, uint8_t(i)), false);
        manyWriter.Write(many);

        const Picture photo = PhotoLike();
        jpeg = EncodeJpeg(photo);
        PackageWriter pictureWriter;
        pictureWriter.Add(Header("Photo", 2, kWidth, kHeight), jpeg, false);
        pictureWriter.Add(Header("Bitmap", 1, kWidth, kHeight), EncodeBmp(photo, (dir / "scratch.bmp").string()), false);
        pictureWriter.Write(pictures);
    }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Fixture& Data() {
    static Fixture fixture;
    return fixture;
}

// One load as every caller does it: a reader, Open, ReadByName, Close.
void Load(benchmark::State& state, const std::string& package, const std::string& name) {
    for (auto _ : state) {
        TVTResource reader;
        TVTResourceEntry entry;
        if (!reader.Open(package) || !reader.ReadByName(name, entry)) {
            state.SkipWithError(reader.LastError().c_str());
            return;
        }
        benchmark::DoNotOptimize(entry.Data.data());
        benchmark::DoNotOptimize(entry.Picture.get());
    }
}

void BM_ReadByNameLastOf1000(benchmark::State& state) { Load(state, Data().many, "ENTRY999"); }
BENCHMARK(BM_ReadByNameLastOf1000)->Unit(benchmark::kMicrosecond);

void BM_ReadByNameLastOf1000OpenReader(benchmark::State& state) {
    TVTResource reader;
    reader.Open(Data().many);
    for (auto _ : state) {
        TVTResourceEntry entry;
        if (!reader.ReadByName("ENTRY999", entry)) state.SkipWithError(reader.LastError().c_str());
        benchmark::DoNotOptimize(entry.Data.data());
    }
}
BENCHMARK(BM_ReadByNameLastOf1000OpenReader)->Unit(benchmark::kMicrosecond);

void BM_LoadBmp640x480FromPackage(benchmark::State& state) { Load(state, Data().pictures, "Bitmap"); }
BENCHMARK(BM_LoadBmp640x480FromPackage)->Unit(benchmark::kMicrosecond);

void BM_LoadJpeg640x480FromPackage(benchmark::State& state) { Load(state, Data().pictures, "Photo"); }
BENCHMARK(BM_LoadJpeg640x480FromPackage)->Unit(benchmark::kMicrosecond);

void BM_DecodeJpeg640x480(benchmark::State& state) {
    const std::vector<uint8_t>& jpeg = Data().jpeg;
    for (auto _ : state) {
        const Picture pic = DecodeJpeg(jpeg.data(), jpeg.size());
        benchmark::DoNotOptimize(pic.Pixels.data());
    }
}
BENCHMARK(BM_DecodeJpeg640x480)->Unit(benchmark::kMicrosecond);

// The yardstick: libjpeg-turbo decoding the same bytes to 24-bit rows in its plainest form.
void BM_PlainLibjpegTurbo640x480(benchmark::State& state) {
    const std::vector<uint8_t>& jpeg = Data().jpeg;
    for (auto _ : state) {
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
        jpeg_read_header(&cinfo, TRUE);
        cinfo.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress(&cinfo);
        std::vector<uint8_t> pixels(size_t(cinfo.output_width) * cinfo.output_height * 3);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = pixels.data() + size_t(cinfo.output_scanline) * cinfo.output_width * 3;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_PlainLibjpegTurbo640x480)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarn
