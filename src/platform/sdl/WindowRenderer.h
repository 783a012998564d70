#pragma once
// The renderer a window presents with.
#include <SDL.h>

#include <string>

namespace quarn {

// The renderer SDL_RENDER_DRIVER names when the user named one. Otherwise the accelerated one,
// unless its GL is a software rasteriser: there SDL's software renderer, drawing straight into the
// window's X framebuffer, presents several times cheaper than the same pixels through GL. The
// software renderer also where nothing accelerated can be made. Null with SDL's reason in error.
SDL_Renderer* CreateWindowRenderer(SDL_Window* window, std::string& error);

// Whether a GL_RENDERER string names a software rasteriser (Mesa's llvmpipe, softpipe, swrast).
bool IsSoftwareGl(const std::string& glRenderer);

}  // namespace quarn
