#include "platform/sdl/Fullscreen.h"

#include <SDL_syswm.h>

#include <vector>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace quarn {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11)

// A window manager that has gone leaves its announcement on the root window; asking its check
// window then fails with BadWindow, which must not end the process as Xlib's default handler would.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The first 32-bit items of a property, or none when it is missing, of another type or unreadable.
std::vector<unsigned long> Property(Display* display, ::Window window, const char* name, Atom type, long count) {
    std::vector<unsigned long> items;
    Atom actualType = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display, name, False);
    if (XGetWindowProperty(display, window, property, 0, count, False, type, &actualType, &format, &n, &after, &data) ==
            Success &&
        data && actualType == type && format == 32) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);  // Xlib hands 32-bit items as longs
        items.assign(values, values + n);
    }
    if (data) XFree(data);
    return items;
}

// The EWMH test: the root names a check window that names itself, and the supported list holds
// the fullscreen state.
bool X11WindowManagerFullscreens(Display* display, ::Window root) {
    XSync(display, False);
    auto* previous = XSetErrorHandler(IgnoreXError);
    bool fullscreens = false;
    const auto check = Property(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1);
    if (check.size() == 1 && Property(display, check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1) == check) {
        const Atom state = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
        for (unsigned long atom : Property(display, root, "_NET_SUPPORTED", XA_ATOM, 1024))
            fullscreens |= atom == state;
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    return fullscreens;
}

#endif

}  // namespace

bool WindowManagerFullscreens(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return true;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11)
        return X11WindowManagerFullscreens(info.info.x11.display, DefaultRootWindow(info.info.x11.display));
#endif
    return true;
}

bool FullscreenSwitch::Enter(std::string& error) {
    own_ = !WindowManagerFullscreens(window_);
    if (!own_) {
        if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) return true;
        error = SDL_GetError();
        return false;
    }
    SDL_Rect bounds;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) {
        error = SDL_GetError();
        return false;
    }
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
    SDL_RaiseWindow(window_);
    return true;
}

bool FullscreenSwitch::Leave(std::string& error) {
    if (!own_) {
        if (SDL_SetWindowFullscreen(window_, 0) == 0) return true;
        error = SDL_GetError();
        return false;
    }
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    own_ = false;
    return true;
}

}  // namespace quarn
