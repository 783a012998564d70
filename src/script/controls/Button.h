#pragma once
// The button control: a button of its section's button list, the section a click calls, and the
// bookkeeping of the erase and draw passes (the list draws the button itself).
#include <cstdint>
#include <string>

#include "ddraw/Button.h"
#include "script/ControlSpecs.h"
#include "script/EffectWork.h"
#include "script/Records.h"

namespace quarn {

class TQuarn;

class TZQButton final : public TZQControlObject {
public:
    // Adds the button to list (which owns it) with its pictures from the package or from files.
    TZQButton(TQuarn& owner, TVTButtonList& list, const ButtonSpec& spec);

    bool Busy() const override { return Work.Busy; }
    void ReleaseBusy() override { Work.Busy = false; }
    const std::string* ButtonTarget(const TVTButton* button) const override {
        return button != nullptr && button == Button.get() ? &Target : nullptr;
    }
    void Erase() override;
    void Paint() override;

    // SETBUTTON: enabled, visible, down.
    void Set(std::string params);
    // The frame hook's comparison: true (and the state remembered) when the display state changed.
    bool StateChanged();

    std::string Target;
    uint8_t ShownState = 0;
    bool Drawn = false;
    int32_t LastX = 0, LastY = 0;
    TZQEffectWork Work;
    TQuarn& Owner;
    // The button in its section's list; null once that list is gone.
    Ref<TVTButton> Button;
};

}  // namespace quarn
