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

#include <sys/resource.h>
#include <zlib.h>

#include "media/package/Resource.h"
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

// A package of one compressed raw entry of 1 GiB (of zeros, packed to about 1 MB), written once
// when a benchmark first asks for it: the stream is made by deflate fed block by block, so that
// the 1 GiB never has to be in memory here.
struct LargeEntry {
    static constexpr size_t kSize = size_t(1) << 30;
    std::string package = (Data().dir / "large.vtr").string();
    std::vector<uint8_t> stream;  // the entry's zlib stream

    LargeEntry() {
        z_stream z{};
        if (deflateInit(&z, Z_BEST_COMPRESSION) != Z_OK) throw std::runtime_error("deflateInit failed");
        const std::vector<uint8_t> zeros(size_t(1) << 20, 0);
        std::vector<uint8_t> out(size_t(1) << 16);
        for (size_t fed = 0; fed <= kSize;) {
            const bool last = fed == kSize;
            z.next_in = const_cast<Bytef*>(zeros.data());
            z.avail_in = last ? 0 : uInt(zeros.size());
            fed += last ? 1 : zeros.size();
            do {
                z.next_out = out.data();
                z.avail_out = uInt(out.size());
                deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
                stream.insert(stream.end(), out.data(), out.data() + (out.size() - z.avail_out));
            } while (z.avail_out == 0);
        }
        deflateEnd(&z);
        TVTResourceHeader header;
        SetEntryName(header, "Large");
        header.Kind = 4;
        header.Size = int32_t(kSize);
        header.PackedSize = int32_t(stream.size());
        header.Compressed = 1;
        PackageWriter writer;
        writer.AddStored(header, stream);
        if (!writer.Write(package)) throw std::runtime_error("cannot write " + package);
    }
};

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

// A genuine compressed entry of 1 GiB still loads, its output growing as inflate delivers it;
// the process's peak memory (max_rss_mb) shows what the growth costs beside the entry itself.
const LargeEntry& Large() {
    static const LargeEntry large;
    return large;
}

void BM_LoadCompressed1GiBEntry(benchmark::State& state) {
    Load(state, Large().package, "Large");
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["max_rss_mb"] = double(usage.ru_maxrss) / 1024;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(LargeEntry::kSize));
}
BENCHMARK(BM_LoadCompressed1GiBEntry)->Unit(benchmark::kMillisecond)->Iterations(3);

// The yardstick: the same stream inflated by zlib in one call into one buffer of the full size.
void BM_PlainZlib1GiB(benchmark::State& state) {
    const std::vector<uint8_t>& stream = Large().stream;
    for (auto _ : state) {
        std::vector<uint8_t> out(LargeEntry::kSize);
        uLongf size = uLongf(out.size());
        if (uncompress(out.data(), &size, stream.data(), uLong(stream.size())) != Z_OK) state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(LargeEntry::kSize));
}
BENCHMARK(BM_PlainZlib1GiB)->Unit(benchmark::kMillisecond)->Iterations(3);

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
