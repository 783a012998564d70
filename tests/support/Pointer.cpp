/*
 * Asks the X server that DISPLAY names for the pointer's current image through XFIXES and reports
 * whether any of its pixels can be seen.
 */
#include "support/Pointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <memory>

namespace quarn::test {

PointerLook CurrentPointerLook(std::string& error) {
    // The display is closed with XCloseDisplay on every return, the failures below included.
    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    if (!display) {
        error = "cannot open the X display";
        return PointerLook::Unknown;
    }
    int event = 0, failure = 0;
    if (!XFixesQueryExtension(display.get(), &event, &failure)) {
        error = "the X server has no XFIXES";
        return PointerLook::Unknown;
    }
    const std::unique_ptr<XFixesCursorImage, int (*)(void*)> image(XFixesGetCursorImage(display.get()), XFree);
    if (!image) {
        error = "the X server gave no pointer image";
        return PointerLook::Unknown;
    }
    // Each pixel is ARGB in an unsigned long.
    const size_t pixels = size_t(image->width) * image->height;
    // Only the alpha byte counts. A pixel with colour but alpha 0 is still invisible, and one
    // pixel with nonzero alpha is enough.
    for (size_t i = 0; i < pixels; ++i)
        if ((image->pixels[i] >> 24 & 0xFF) != 0) return PointerLook::Shown;
    return PointerLook::Hidden;
}

}  // namespace quarn::test
