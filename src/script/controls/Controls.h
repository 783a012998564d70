#pragma once
// The control layer: what the script's images, backgrounds, buttons, texts and timed effects do,
// and the screen model they are drawn in. The loader and the interpreter reach the controls only
// through these entry points.
#include <cstdint>
#include <memory>
#include <string>

#include "script/ControlSpecs.h"
#include "script/Records.h"

namespace quarn {

class TQuarn;
class TVTEngine;

class TZQControls {
public:
    explicit TZQControls(TQuarn& quarn) : quarn_(quarn) {}
    TZQControls(const TZQControls&) = delete;
    TZQControls& operator=(const TZQControls&) = delete;

    // The one place where creation commands are carried out. Returns the control object for a
    // control (null for a background). Faults throw LineError (the loader adds the line).
    std::unique_ptr<TZQControlObject> Create(const ControlSpec& spec);

    // Commands that act on a control at once (SETIMAGEPOS, SHOWIMAGE, SETIMAGEANIM, SETBUTTON,
    // SHOWTEXT, SHOW3DOBJ), and SET3DZOOM on the current section's scene; commands on a control of
    // another kind do nothing.
    void Play(TZQEffect& command);
    // One step of a running effect; keywords that are not effects do nothing.
    void StepEffect(TZQEffect& command);
    // WAITFORPOS on an animation or a sound: whether the position has not been reached yet.
    bool BeforePosition(TZQEffect& command, TZQKind kind, int32_t position);

    // Paints a picture into the background buffer and the whole screen, and records it as the
    // section's background.
    void LoadBackground(TZQSection& section, const std::string& package, const std::string& image);
    // Fills the background buffer and the whole screen with a colour (raw pixel value).
    void Clear(TZQSection& section, uint32_t colour);
    // Some image of the section is divided into animation frames (it is redrawn every frame).
    bool HasAnimatedImage(const TZQSection& section) const;
    // Remembers the first changed display state among the section's buttons; true when one changed.
    bool ButtonStatesChanged(TZQSection& section);
    // Erase and draw the controls of the current section and, while a section shows its callers'
    // controls, of its callers.
    void ErasePass();
    void DrawPass();

private:
    TVTEngine& Engine2D(const char* command) const;
    void AfterBackground(TZQSection& section);
    template <class F>
    void ForShownSections(F visit);

    TQuarn& quarn_;
};

}  // namespace quarn
