#pragma once
// What the SDL window tells the message boxes, and what SDL's box can show.
#include <string>

struct SDL_Window;

namespace quarn {

// The window that boxes are parented to (set by the window itself while it exists).
void SetDialogParent(SDL_Window* window);

// Whether SDL's X11 box draws this UTF-8 text with the right letters. It draws with X core
// fonts, which stand for Latin-1 only: "ő" comes out as "õ". So only text within Latin-1 passes.
bool CoreFontBoxCanDraw(const std::string& utf8);

}  // namespace quarn
