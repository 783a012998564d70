#pragma once
// The mouse pointer as the X server shows it (through XFIXES, on the display that DISPLAY names):
// what a user sees over a window, which no screenshot holds.
#include <ostream>
#include <string>

namespace quarn::test {

enum class PointerLook { Shown, Hidden, Unknown };

// For the messages of failed checks.
inline void PrintTo(PointerLook look, std::ostream* out) {
    *out << (look == PointerLook::Shown ? "shown" : look == PointerLook::Hidden ? "hidden" : "unknown");
}

// Shown when the pointer's current image has a pixel that is not fully transparent; Hidden when
// every pixel is (a program that hides the pointer gives it such an image); Unknown with error set
// when the server cannot be asked.
PointerLook CurrentPointerLook(std::string& error);

}  // namespace quarn::test
