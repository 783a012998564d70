#pragma once
// The control layer: what the script's images, backgrounds, buttons, texts, animations, sounds,
// 3D objects and timed effects do. The loader and the interpreter reach the controls only
// through these entry points.
#include <cstdint>
#include <memory>
#include <string>

#include "script/ControlSpecs.h"
#include "script/Records.h"

namespace quarn {

class TQuarn;

class TZQControls {
public:
    explicit TZQControls(TQuarn& quarn) : quarn_(quarn) {}
    TZQControls(const TZQControls&) = delete;
    TZQControls& operator=(const TZQControls&) = delete;

    // The one place where creation commands are carried out. Returns the control object for a
    // control (null for a background). Faults throw LineError (the loader adds the line).
    std::unique_ptr<TZQControlObject> Create(const ControlSpec& spec);

    // Commands that act on a control or the screen at once (images, buttons, texts, sounds...).
    void Play(TZQEffect& command);
    // One step of a running effect; keywords that are not effects do nothing.
    void StepEffect(TZQEffect& command);
    // WAITFORPOS on an animation or a sound: whether the position has not been reached yet.
    bool BeforePosition(TZQEffect& command, TZQKind kind, int32_t position);

    void LoadBackground(TZQSection& section, const std::string& package, const std::string& image);
    void Clear(TZQSection& section, uint32_t colour);
    bool HasAnimatedImage(const TZQSection& section) const;
    // Remembers each button's display state; true when one of them changed.
    bool ButtonStatesChanged(TZQSection& section);
    void ErasePass();
    void DrawPass();

private:
    TQuarn& quarn_;
};

}  // namespace quarn
