/*
 * Ties a script button to a TVTButton in its list: clicks are handed to the interpreter,
 * StateChanged reports a display state that moved since the last call, and Paint records where the
 * button was drawn so that Erase can restore the background over that spot before the next draw.
 */
#include "script/Button.h"

#include "script/Params.h"
#include "script/Quarn.h"

namespace quarn {

TZQButton::TZQButton(TQuarn& owner, TVTButtonList& list, const ButtonSpec& spec)
    : Target(spec.Target), Owner(owner) {
    auto onClick = [&owner](TVTButton* sender) { return owner.Interpreter.ButtonClicked(sender); };
    if (!spec.Package.empty())
        Button = list.AddPackageButton(0, 0, onClick, spec.PressedImage, spec.HoverImage, spec.NormalImage, spec.Package);
    else
        Button = list.AddButton(0, 0, onClick, spec.PressedImage, spec.HoverImage, spec.NormalImage);
    // Starting from the button's own state, the first StateChanged call reports nothing until that
    // state moves.
    ShownState = Button->State;
    Button->SetX(spec.X);
    Button->SetY(spec.Y);
    Button->Enabled = spec.Enabled;
    Button->Visible = spec.Visible;
    Button->SetAlpha(spec.Alpha);
}

// Three flags are taken off the front of params in this order: enabled, visible, down.
void TZQButton::Set(std::string params) {
    Button->Enabled = RunFlag(params);
    Button->Visible = RunFlag(params);
    Button->Down = RunFlag(params);
}

bool TZQButton::StateChanged() {
    if (Button->State == ShownState) return false;
    ShownState = Button->State;
    return true;
}

void TZQButton::Paint() {
    if (!Button->Visible) return;
    LastX = Button->GetX();
    LastY = Button->GetY();
    Drawn = true;
}

void TZQButton::Erase() {
    // Any alpha from 1 to 254 counts as blended; 0 and 255 do not.
    const bool blended = Button->Alpha >= 1 && Button->Alpha <= 254;
    const bool moved = Button->GetX() != LastX || Button->GetY() != LastY;
    // A button never drawn is still erased when it is visible and either blended or moved away
    // from the last recorded spot.
    if (!Drawn && !(Button->Visible && (blended || moved))) return;
    const TVTSprite& normal = *Button->Normal;
    // The area restored is the size of the normal image, taken at the last painted position.
    normal.Draw->RestoreBackground(LastX, LastY, normal.Width, normal.Height);
}

}  // namespace quarn
