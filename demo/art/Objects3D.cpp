#include "Objects3D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Canvas.h"
#include "soft3d/Mesh.h"
#include "soft3d/MeshShapes.h"

namespace quarn::demoart {
namespace {

constexpr int kSide = 256;  // textures are 256 x 256 texels

// The face of a gold coin: a raised rim and a star. With the "OBJECTSXY" mapping the texture's
// columns follow the coin's x and its rows its y in the blend of "MULTITEXTMAP", so the picture
// lies on the coin as painted; the rim's outer texels colour the coin's edge.
Canvas CoinFace() {
    Canvas c(kSide, kSide);
    const float centre = 128;
    const Colour light{250, 196, 56}, deep{168, 102, 8};
    c.Fill([&](float x, float y) { return Mix(light, deep, std::clamp((x + y) / 512.f, 0.f, 1.f)); });
    // Fine rings turned into the field, and the raised rim.
    for (int ring = 20; ring < 104; ring += 6)
        c.Paint([=](float x, float y) { return std::fabs(std::hypot(x - centre, y - centre) - float(ring)) - 0.6f; },
                Solid({120, 70, 0}), 0.35f);
    c.Paint([=](float x, float y) { return 106 - std::hypot(x - centre, y - centre); },
            [=](float x, float y) { return Mix({255, 214, 80}, {150, 88, 4}, std::clamp((x + y - 40) / 400.f, 0.f, 1.f)); });
    c.Paint([=](float x, float y) { return std::fabs(std::hypot(x - centre, y - centre) - 106) - 1.2f; },
            Solid({100, 56, 0}));
    c.Paint(Star(centre, centre, 78, 32, 5), [=](float x, float y) {
        return Mix({255, 236, 130}, {214, 140, 16}, std::clamp((x - y + 100) / 200.f, 0.f, 1.f));
    });
    c.Paint([=](float x, float y) { return std::fabs(Star(centre, centre, 78, 32, 5)(x, y)) - 1.f; }, Solid({110, 62, 0}));
    return c;
}

// A banded planet's skin: with the "SPHERE" mapping the blend takes its columns by latitude and
// its rows by longitude, so bands that change along the columns only circle the planet without
// a seam.
Canvas Bands() {
    Canvas c(kSide, kSide);
    c.Fill([](float x, float) {
        const float t = x / kSide;
        const float band = 0.5f + 0.5f * std::sin(t * 31.f + 1.3f * std::sin(t * 9.f));
        const Colour warm{214, 150, 96}, pale{240, 222, 190}, dark{150, 90, 70};
        const Colour base = Mix(pale, warm, band);
        return t < 0.08f || t > 0.92f ? Mix(base, dark, 0.5f) : base;
    });
    return c;
}

// The light of the studio as a lit ball seen from the front: the multi-texture mode looks it up
// by the turned vertex normals, 128 + about 112 x the normal's x (columns) and y (rows), and
// blends it half and half with the object's own texture.
Canvas Shine() {
    Canvas c(kSide, kSide);
    c.Fill([](float x, float y) {
        float nx = (x - 128) / 112, ny = (y - 128) / 112;
        const float r = std::hypot(nx, ny);
        if (r > 1) nx /= r, ny /= r;
        const float nz = -std::sqrt(std::max(0.f, 1 - nx * nx - ny * ny));  // towards the viewer
        // A key light above left, a cool fill from the right, a soft floor bounce.
        const float key = std::max(0.f, -0.5f * nx - 0.6f * ny - 0.62f * nz);
        const float fill = std::max(0.f, 0.8f * nx - 0.1f * ny - 0.6f * nz);
        const float hx = -0.5f, hy = -0.6f, hz = -1.62f, hl = std::sqrt(hx * hx + hy * hy + hz * hz);
        const float spec = std::pow(std::max(0.f, (nx * hx + ny * hy + nz * hz) / hl), 60.f);
        Colour out{40, 36, 52};
        out = Mix(out, {255, 244, 226}, key * 0.85f);
        out = Mix(out, {120, 170, 255}, fill * 0.35f);
        out = Mix(out, {90, 60, 50}, std::max(0.f, ny) * 0.3f);
        return Mix(out, {255, 255, 255}, spec);
    });
    return c;
}

bool WriteMesh(const std::filesystem::path& path, const soft3d::TMeshData& mesh) {
    const std::vector<uint8_t> bytes = soft3d::EncodeMesh(mesh);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace

int WriteObjects3D(const std::filesystem::path& folder) {
    int failures = 0;
    const auto report = [&](bool ok, const char* name) {
        if (ok) return;
        std::fprintf(stderr, "quarn-demo-art: cannot write %s\n", (folder / name).c_str());
        ++failures;
    };
    report(WriteMesh(folder / "coin.3d", soft3d::MakeCylinder(200, 18, 40)), "coin.3d");
    report(WriteMesh(folder / "lattice.3d", soft3d::MakeSphere(110, 16, 10)), "lattice.3d");
    report(WriteMesh(folder / "planet.3d", soft3d::MakeSphere(90, 24, 14)), "planet.3d");
    const std::pair<const char*, Canvas> textures[] = {{"coinface.bmp", CoinFace()}, {"bands.bmp", Bands()}, {"shine.bmp", Shine()}};
    for (const auto& [name, canvas] : textures) {
        const Picture p = canvas.ToPicture(false);
        report(WriteBmp24((folder / name).string(), p.Width, p.Height, p.Pixels.data()), name);
    }
    return failures;
}

}  // namespace quarn::demoart
