/*
 * Allocates a zeroed, tightly packed pixel buffer and fills a SurfaceView that describes it.
 */
#include "graphics/OffscreenSurface.h"


namespace quarn {

std::unique_ptr<TVTOffscreenSurface> MakeOffscreenSurface(int32_t width, int32_t height, const PixelFormat& format) {
    auto surface = std::make_unique<TVTOffscreenSurface>();
    surface->Pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * format.BytesPerPixel, 0);
    surface->Desc.Width = width;
    surface->Desc.Height = height;
    // Rows are packed: 320 pixels at 2 bytes give a pitch of 640.
    surface->Desc.Pitch = width * format.BytesPerPixel;
    // The view points into Pixels, so resizing the vector would leave it dangling.
    surface->Desc.Pixels = surface->Pixels.data();
    surface->Desc.Format = format;
    return surface;
}

}  // namespace quarn
