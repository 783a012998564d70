// The software 3D renderer: filled pixels per second of the textured and the blended z-buffered
// fill on two large triangles (every span kernel set), beside the floor of the same memory traffic
// (a loop that reads one texel, tests and writes one depth and writes one pixel per pixel), and
// the time of a whole 640 x 480 frame of a textured 3,600-face sphere. After the runs the ratios
// to the floor are printed.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "media/picture/Picture.h"
#include "soft3d/MeshShapes.h"
#include "soft3d/PolyFiller.h"
#include "soft3d/Scene.h"

namespace quarn {
namespace {

constexpr int kW = 640, kH = 480;

std::vector<uint16_t> RandomTexture(uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint16_t> t(soft3d::kTextureTexels + soft3d::kTexturePadding);
    for (auto& texel : t) texel = uint16_t(rng() | 1);
    return t;
}

// Two triangles covering most of a 640 x 480 frame, wholly inside it, with texture and environment
// coordinates running across the texture at an angle, and depths from near to far.
struct LargeTriangles {
    std::vector<uint16_t> Frame = std::vector<uint16_t>(size_t(kW) * kH);
    std::vector<int16_t> Z = std::vector<int16_t>(size_t(kW) * kH, TVNPolyFiller::ZEmpty);
    std::vector<uint16_t> T1 = RandomTexture(1), T2 = RandomTexture(2);
    TVNPolyFiller Filler;
    TVNFace Faces[2];
    int64_t Pixels = 0;

    LargeTriangles() {
        Filler.SetScreen(kW, kH, 16, kW * 2);
        Filler.SetFrameBuffer(reinterpret_cast<uint8_t*>(Frame.data()));
        Filler.SetZBuffer(Z.data());
        Filler.SetClipWindow(0, kH - 1, 0, kW - 1);
        const int32_t corners[2][3][6] = {
            {{8, 8, 0, 0, 0, 100}, {632, 24, 250, 40, 5000, 200}, {16, 472, 30, 255, 9000, 700}},
            {{632, 24, 250, 40, 5000, 200}, {624, 470, 255, 250, 20000, 900}, {16, 472, 30, 255, 9000, 700}},
        };
        for (int f = 0; f < 2; ++f) {
            for (int k = 0; k < 3; ++k) {
                const int32_t* c = corners[f][k];
                Faces[f].Corners[k] = {c[0], c[1], c[4], c[2], c[3], 0, c[3] / 2, c[5] / 4};
            }
            Faces[f].Texture1 = T1.data();
            Faces[f].Texture2 = T2.data();
        }
        // Texels are never 0: every pixel written is counted.
        Draw(TFillEntry::TextureZ);
        for (uint16_t p : Frame) Pixels += p != 0;
    }
    void Draw(TFillEntry entry) {
        for (const TVNFace& f : Faces) {
            Filler.Face = f;
            Filler.Fill(entry);
        }
    }
};

void BM_Fill(benchmark::State& state, TFillEntry entry, size_t kernel) {
    const auto usable = soft3d::UsableSpanKernels();
    if (kernel >= usable.size()) return state.SkipWithError("not on this CPU");
    state.SetLabel(usable[kernel]->Name);
    LargeTriangles t;
    t.Filler.SetSpanKernels(*usable[kernel]);
    for (auto _ : state) {
        t.Draw(entry);  // the depths equal the stored ones from the first frame on: every pixel is drawn
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * t.Pixels);
}

// The floor: the same rows of the same frame, one texel read (along the texture row), one depth
// tested and written, one pixel written per pixel, nothing interpolated.
__attribute__((noinline)) void FloorRow(uint16_t* dst, int16_t* z, const uint16_t* texels, int count, int16_t depth) {
    for (int i = 0; i < count; ++i) {
        const uint16_t texel = texels[i & 255];
        if (depth <= z[i]) {
            z[i] = depth;
            dst[i] = texel;
        }
    }
}

void BM_Floor(benchmark::State& state) {
    LargeTriangles t;
    // The rows and columns the triangles cover.
    std::vector<std::pair<int, int>> spans;
    for (int y = 0; y < kH; ++y) {
        int first = -1, last = -1;
        for (int x = 0; x < kW; ++x)
            if (t.Frame[size_t(y) * kW + x] != 0) {
                if (first < 0) first = x;
                last = x;
            }
        spans.push_back({first, first < 0 ? 0 : last - first + 1});
    }
    std::fill(t.Z.begin(), t.Z.end(), int16_t(1000));
    for (auto _ : state) {
        for (int y = 0; y < kH; ++y) {
            const size_t at = size_t(y) * kW + size_t(std::max(spans[size_t(y)].first, 0));
            FloorRow(t.Frame.data() + at, t.Z.data() + at, t.T1.data() + (y & 255) * 256, spans[size_t(y)].second,
                     int16_t(1000));
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * t.Pixels);
}

// A 640 x 480 frame of a 3,600-face sphere (60 slices, 31 stacks) with a 256 x 256 texture mapped
// as a globe, drawn through the z-buffer, turning a little every frame.
void BM_SphereFrame(benchmark::State& state, int32_t renderMode) {
    std::string dir = (std::filesystem::temp_directory_path() / "quarn-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) return state.SkipWithError("no temporary folder");
    const std::string mesh = dir + "/globe.3d", texture = dir + "/globe.bmp";
    const std::vector<uint8_t> bytes = soft3d::EncodeMesh(soft3d::MakeSphere(200, 60, 31));
    if (FILE* f = std::fopen(mesh.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::vector<uint8_t> rgb(256 * 256 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 7 / 3);
    WriteBmp24(texture, 256, 256, rgb.data());

    std::vector<uint8_t> frame(size_t(kW) * kH * 2);
    const SurfaceView view{kW, kH, kW * 2, frame.data(), PixelFormat::Rgb565()};
    TVN3D scene(view, 0, kH - 1, 0, kW - 1);
    TObject3DRec* globe = scene.AddObject("", mesh, texture, texture, false, 2, renderMode, kW / 2, kH / 2, 1, 1, 1, false);
    std::filesystem::remove_all(dir);
    scene.Zoom = 400;
    scene.Activate(true);
    int64_t faces = 0;
    for (auto _ : state) {
        globe->Beta = (globe->Beta + 97) % 36000;
        globe->Gamma = (globe->Gamma + 31) % 36000;
        scene.Render();
        faces += scene.FaceListCount();
        benchmark::ClobberMemory();
    }
    state.counters["faces_drawn"] = benchmark::Counter(double(faces) / double(state.iterations()));
}

BENCHMARK(BM_Floor);
BENCHMARK_CAPTURE(BM_Fill, FillTextureZ_portable, TFillEntry::TextureZ, 0);
BENCHMARK_CAPTURE(BM_Fill, FillTextureZ_wide, TFillEntry::TextureZ, 1);
BENCHMARK_CAPTURE(BM_Fill, FillMultiTextureZ_portable, TFillEntry::MultiTextureZ, 0);
BENCHMARK_CAPTURE(BM_Fill, FillMultiTextureZ_wide, TFillEntry::MultiTextureZ, 1);
BENCHMARK_CAPTURE(BM_Fill, FillTexture_portable, TFillEntry::Texture, 0);
BENCHMARK_CAPTURE(BM_Fill, FillTexture_wide, TFillEntry::Texture, 1);
BENCHMARK_CAPTURE(BM_SphereFrame, textmap, int32_t(RenderTextMap))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SphereFrame, multitextmap, int32_t(RenderMultiTextMap))->Unit(benchmark::kMillisecond);

// Remembers each run's pixel rate for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions, the median stands for the run (it is reported after the repetitions).
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            const auto it = run.counters.find("items_per_second");
            if (!run.error_occurred && it != run.counters.end()) rates[run.run_name.str()] = it->second;
        }
    }
    std::map<std::string, double> rates;
};

}  // namespace
}  // namespace quarn

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    quarn::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto floor = reporter.rates.find("BM_Floor");
    if (floor == reporter.rates.end()) return 0;
    std::printf("\nFilled pixels per second against the floor (%.0f M/s):\n", floor->second / 1e6);
    for (const auto& [name, rate] : reporter.rates)
        if (name != "BM_Floor") std::printf("  %-36s %8.0f M/s  %.2f x floor\n", name.c_str(), rate / 1e6, rate / floor->second);
    return 0;
}
