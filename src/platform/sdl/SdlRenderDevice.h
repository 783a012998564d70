#pragma once
// The render device on a window's SDL renderer (platform sources only: it speaks SDL).
#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/RenderDevice.h"

namespace quarn {

// What a window shares with its render device and the device's textures.
struct SdlRenderLink {
    SDL_Renderer* Renderer = nullptr;        // null once the window has gone
    std::function<void(SDL_Texture*)> Show;  // the window's letterboxed present of a whole texture
    SDL_Texture* Frame = nullptr;            // the device's last presented frame, for repainting
    bool Lost = false;                       // SDL reported a reset; the next Present answers Lost
    int Generation = 0;                      // textures of an older generation are dead
};

// Draws into a target texture of exactly width x height. Null with SDL's reason in error when the
// renderer cannot draw into textures or cannot make one of that size.
std::unique_ptr<RenderDevice> OpenSdlRenderDevice(std::shared_ptr<SdlRenderLink> link, int width, int height,
                                                  std::string& error);

}  // namespace quarn
