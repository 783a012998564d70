#include "platform/sdl/SdlDialogs.h"

#include "platform/Dialogs.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace quarn {
namespace {

std::atomic<bool> gDialogs{true};
std::atomic<bool> gDebug{false};
std::atomic<SDL_Window*> gParent{nullptr};
std::mutex gStderr;

void PrintLine(const std::string& caption, const std::string& text) {
    std::lock_guard lock(gStderr);
    if (caption.empty())
        std::fprintf(stderr, "%s\n", text.c_str());
    else
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
}

}  // namespace

void MessageBox(const std::string& caption, const std::string& text) {
    if (gDialogs) {
        // Parented to the presentation window so the box never opens behind a fullscreen picture.
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(), text.c_str(), gParent) == 0)
            return;
    }
    PrintLine(caption, text);
}

void SetDialogsEnabled(bool enabled) { gDialogs = enabled; }
void SetDialogParent(SDL_Window* window) { gParent = window; }

void DebugOutput(const std::string& text) {
    if (!gDebug) return;
    std::lock_guard lock(gStderr);
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

void SetDebugOutputEnabled(bool enabled) { gDebug = enabled; }

}  // namespace quarn
