/*
 * Loads a PNG or TGA picture through SDL_image, converts it to ARGB8888 and copies its rows packed
 * into the caller's AlphaPicture. On any failure it returns false with SDL's or SDL_image's
 * message in error.
 */
#include "platform/AlphaPicture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <memory>

namespace quarn {
namespace {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Compares the last four characters without regard to ASCII case, so "A.TGA" matches.
bool HasTgaExtension(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext == ".tga";
}

}  // namespace

bool LoadAlphaPicture(const std::string& path, AlphaPicture& picture, std::string& error) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) {
        error = SDL_GetError();
        return false;
    }
    SurfacePtr decoded;
    // PNG is recognised by its content, TGA only by the name's ending.
    if (IMG_isPNG(rw))
        decoded.reset(IMG_LoadTyped_RW(rw, 0, "PNG"));
    else if (HasTgaExtension(path))
        decoded.reset(IMG_LoadTyped_RW(rw, 0, "TGA"));
    else
        IMG_SetError("not a PNG or TGA picture");
    // Loading was asked with freesrc 0, so the stream is closed here on every path.
    SDL_RWclose(rw);
    if (!decoded) {
        error = IMG_GetError();
        if (error.empty()) error = "cannot decode the picture";
        return false;
    }
    // The conversion turns a colour key (a PNG's one transparent palette entry) into alpha 0.
    SurfacePtr argb(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!argb) {
        error = SDL_GetError();
        return false;
    }
    picture.Width = argb->w;
    picture.Height = argb->h;
    picture.Pixels.resize(static_cast<size_t>(argb->w) * argb->h);
    // Rows are copied one at a time because the surface's pitch can exceed width * 4.
    SDL_LockSurface(argb.get());
    for (int y = 0; y < argb->h; ++y)
        std::memcpy(&picture.Pixels[static_cast<size_t>(y) * argb->w],
                    static_cast<const uint8_t*>(argb->pixels) + static_cast<ptrdiff_t>(y) * argb->pitch,
                    static_cast<size_t>(argb->w) * sizeof(uint32_t));
    SDL_UnlockSurface(argb.get());
    return true;
}

}  // namespace quarn
