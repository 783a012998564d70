/*
 * Wraps a button of a section's button list as a control. Creation adds it from a package or from
 * files, and SETBUTTON sets its flags. Since the list paints the button, the erase and draw passes
 * only track where it was last drawn. Clicks are passed to the owner's interpreter with the
 * pressed button as sender.
 */
#include "script/controls/Button.h"

#include "script/Params.h"
#include "script/Quarn.h"

namespace quarn {

TZQButton::TZQButton(TQuarn& owner, TVTButtonList& list, const ButtonSpec& spec)
    : Target(spec.Target), Owner(owner) {
    // Captures owner by reference, so the list's callbacks rely on the TQuarn outliving them.
    auto onClick = [&owner](TVTButton* sender) { return owner.Interpreter.ButtonClicked(sender); };
    TVTButton* button =
        !spec.Package.empty()
            ? list.AddPackageButton(0, 0, onClick, spec.PressedImage, spec.HoverImage, spec.NormalImage, spec.Package)
            : list.AddButton(0, 0, onClick, spec.PressedImage, spec.HoverImage, spec.NormalImage);
    Button = button;
    // Starts in step with the button, so StateChanged reports only changes made after creation.
    ShownState = button->State;
    // Added at (0,0), then given its spec position, enablement, visibility and alpha.
    button->SetX(spec.X);
    button->SetY(spec.Y);
    button->Enabled = spec.Enabled;
    button->Visible = spec.Visible;
    button->SetAlpha(spec.Alpha);
}

void TZQButton::Set(std::string params) {
    TVTButton* button = Button.get();
    if (!button) return;
    // Reads three flags in order from params (enabled, visible, down), each consuming its part. A
    // button that is gone ignores the command.
    button->Enabled = RunFlag(params);
    button->Visible = RunFlag(params);
    button->Down = RunFlag(params);
}

bool TZQButton::StateChanged() {
    const TVTButton* button = Button.get();
    if (!button || button->State == ShownState) return false;
    ShownState = button->State;
    return true;
}

void TZQButton::Paint() {
    const TVTButton* button = Button.get();
    // An invisible button keeps its old LastX/LastY and Drawn.
    if (!button || !button->Visible) return;
    LastX = button->GetX();
    LastY = button->GetY();
    Drawn = true;
}

void TZQButton::Erase() {
    const TVTButton* button = Button.get();
    if (!button) return;
    // Alpha 1 to 254 is part-transparent (128, for example); 0 and 255 are not counted as blended.
    const bool blended = button->Alpha >= 1 && button->Alpha <= 254;
    const bool moved = button->GetX() != LastX || button->GetY() != LastY;
    // Even without a Paint since, the area is still restored for a visible button that is blended
    // or has moved away from LastX/LastY.
    if (!Drawn && !(button->Visible && (blended || moved))) return;
    const TVTSprite& normal = *button->Normal;
    // The area is the normal picture's size at the last drawn place, restored through that
    // picture's draw object.
    normal.Draw->RestoreBackground(LastX, LastY, normal.Width, normal.Height);
}

}  // namespace quarn
