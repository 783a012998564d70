#include "platform/sdl/WindowRenderer.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <cctype>

#include "platform/Dialogs.h"

namespace quarn {
namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string RendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer, &info) == 0 ? info.name : "";
}

// GL_RENDERER of the renderer's context, current right after the renderer was made; empty for a
// renderer that is not GL.
std::string GlRendererOf(SDL_Renderer* renderer) {
    if (RendererName(renderer).rfind("opengl", 0) != 0 || !SDL_GL_GetCurrentContext()) return "";
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* name = getString ? getString(GL_RENDERER) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

SDL_Renderer* CreateSoftwareRenderer(SDL_Window* window) {
    // Into the X framebuffer itself: the window surface would otherwise be a GL texture again.
    // A user's own setting of the hint still wins (the default priority yields to it).
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

void Report(SDL_Renderer* renderer, const std::string& why) {
    DebugOutput("[Window] Renderer " + RendererName(renderer) + ": " + why);
}

}  // namespace

bool IsSoftwareGl(const std::string& glRenderer) {
    const std::string name = Lower(glRenderer);
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (name.find(software) != std::string::npos) return true;
    return false;
}

SDL_Renderer* CreateWindowRenderer(SDL_Window* window, std::string& error) {
    const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (chosen && *chosen) {
        SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
        if (!renderer) error = SDL_GetError();
        else Report(renderer, std::string("asked for by SDL_RENDER_DRIVER=") + chosen);
        return renderer;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (renderer) {
        const std::string gl = GlRendererOf(renderer);
        if (!IsSoftwareGl(gl)) {
            Report(renderer, gl.empty() ? "accelerated" : "accelerated, GL by " + gl);
            return renderer;
        }
        SDL_DestroyRenderer(renderer);
        renderer = CreateSoftwareRenderer(window);
        if (renderer) Report(renderer, "the GL is a software one (" + gl + ")");
    } else {
        renderer = CreateSoftwareRenderer(window);
        if (renderer) Report(renderer, "no accelerated renderer");
    }
    if (!renderer) error = SDL_GetError();
    return renderer;
}

}  // namespace quarn
