// The mesh loader and what draws a mesh: four setting bytes (mapping mode, render mode, flags,
// turn step), then the mesh file. The object is loaded as the script loads a mesh file, and its
// scene drawn over a few turning frames into a small 16-bit picture, with and without a z-buffer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "graphics/PixelFormat.h"
#include "soft3d/Scene.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quarn::fuzz::KeepReportChannel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quarn;
    using namespace quarn::fuzz;
    Settings settings(data, size);
    const int32_t mapping = int32_t(settings.Take(1) % (soft3d::kMappingModes + 1));
    const int32_t render = int32_t(settings.Take(1) % 6);
    const uint32_t flags = settings.Take(1);
    const int32_t turn = int32_t(settings.Take(1)) * 450;
    const MemoryFile mesh(settings.Rest(), settings.RestSize());

    constexpr int kWidth = 64, kHeight = 48;
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 2);
    const SurfaceView frame{kWidth, kHeight, kWidth * 2, pixels.data(), PixelFormat::Rgb565()};
    TVN3D scene(frame, 0, kHeight - 1, 0, kWidth - 1);
    scene.SetMessageSink([](const std::string&, const std::string&) {});
    Run([&] {
        const double scale = (flags & 1) ? 0.25 : 1.5;
        TObject3DRec* object = scene.AddObject("", mesh.Path(), "", "", (flags & 2) != 0, mapping, render, kWidth / 2,
                                               kHeight / 2, scale, scale, -scale, (flags & 4) != 0);
        scene.Zoom = (flags & 8) ? 2000 : 200;
        scene.Activate((flags & 16) != 0);
        for (int i = 0; i < 4; ++i) {
            scene.Render();
            object->Alpha += turn;
            object->Beta += 2 * turn + 100;
            object->Gamma += 3 * turn;
        }
    });
    return 0;
}
