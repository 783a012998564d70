#pragma once
// What the SDL window tells the message boxes.
struct SDL_Window;

namespace quarn {

// The window that boxes are parented to (set by the window itself while it exists).
void SetDialogParent(SDL_Window* window);

}  // namespace quarn
