#pragma once
// Fullscreen for one SDL window and the way back. Where a window manager runs that offers
// fullscreen, it is asked for it (SDL's desktop fullscreen); on a bare X server (a kiosk) nobody
// would act on that request, so the window itself is made borderless at its display's bounds,
// and given its frame, place and size back on the way out.
#include <SDL.h>

#include <string>

namespace quarn {

class FullscreenSwitch {
public:
    explicit FullscreenSwitch(SDL_Window* window) : window_(window) {}

    // False with SDL's reason in error when the window stays as it is.
    bool Enter(std::string& error);
    bool Leave(std::string& error);

private:
    SDL_Window* window_;
    bool own_ = false;     // entered by our own placement, left the same way
    SDL_Rect windowed_{};  // the client area to go back to
};

// True when the window manager (or compositor) of the window's display carries out fullscreen
// requests: anything but X11, or an X11 window manager that announces _NET_WM_STATE_FULLSCREEN.
bool WindowManagerFullscreens(SDL_Window* window);

}  // namespace quarn
