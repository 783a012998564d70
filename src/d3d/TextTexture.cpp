#include "d3d/TextTexture.h"

#include "platform/SystemFont.h"

namespace quarn {
namespace {

SystemFontSpec TextFontSpec() {
    SystemFontSpec spec;
    spec.Family = kTextFontFamily;
    spec.Points = kTextCellHeight * 72 / 96;
    return spec;
}

}  // namespace

bool RenderTextPixels(const std::string& utf8, uint32_t color, ArgbImage& out, std::string& error) {
    auto font = SystemFont::Open(TextFontSpec(), error);
    if (!font) return false;
    font->Measure(utf8, out.Width, out.Height);
    if (out.Width <= 0 || out.Height <= 0) {
        out = {};
        return true;
    }
    // White over black gives each pixel's coverage in every channel.
    std::vector<uint32_t> canvas(size_t(out.Width) * out.Height, 0);
    const SurfaceView view{out.Width, out.Height, out.Width * 4, reinterpret_cast<uint8_t*>(canvas.data()),
                           PixelFormat::Xrgb8888()};
    font->Draw(view, 0, 0, 255, 255, 255, utf8);
    out.Pixels.resize(canvas.size());
    for (size_t i = 0; i < canvas.size(); ++i) out.Pixels[i] = (canvas[i] & 0xFF) << 24 | (color & 0xFFFFFF);
    return true;
}

}  // namespace quarn
