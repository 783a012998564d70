#include "platform/sdl/SdlDialogs.h"

#include <SDL.h>

#include <atomic>
#include <cstring>

#include "platform/Cp1250.h"
#include "platform/MessageDesk.h"

namespace quarn {
namespace {

std::atomic<SDL_Window*> gParent{nullptr};

class SdlMessageBox final : public SystemMessageBox {
public:
    bool Show(const Message& message) override {
        // The video stays up once started, as the window's does: a box of its own needs it anyway.
        if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        const std::string text = message.Place.empty() ? message.Text : message.Text + "\n" + message.Place;
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && std::strcmp(driver, "x11") == 0 && !(CoreFontBoxCanDraw(message.Caption) && CoreFontBoxCanDraw(text)))
            return false;
        // Parented to the presentation window so the box never opens behind a fullscreen picture.
        return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, message.Caption.c_str(), text.c_str(), gParent) == 0;
    }
};

}  // namespace

std::unique_ptr<SystemMessageBox> MakeSdlMessageBox() { return std::make_unique<SdlMessageBox>(); }

void SetDialogParent(SDL_Window* window) { gParent = window; }

bool CoreFontBoxCanDraw(const std::string& utf8) {
    for (const char32_t c : Utf8ToCodePoints(utf8))
        if (c > 0xFF) return false;
    return true;
}

}  // namespace quarn
