#pragma once
// The records that loading builds: sections, their commands and controls, and the variables.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Tracked.h"
#include "script/EffectWork.h"

namespace quarn {

class TVN3D;
class TVTButton;

// Kinds of control records.
enum class TZQKind : uint8_t { None = 0, Image = 1, Button = 2, Text = 3, Animation = 4, Sound = 5, Object3D = 6 };

// Base of the script's control objects (images, buttons, texts, animations, sounds, 3D objects).
// Each kind overrides what it can answer; the defaults are those of a control that does nothing.
class TZQControlObject : public Tracked {
public:
    virtual ~TZQControlObject() = default;
    // WAITFOR: an effect runs on the control, or its player plays.
    virtual bool Busy() const { return false; }
    // The effect that held the control's Busy flag was stopped before its end (its section was
    // entered again), so the control takes effects again.
    virtual void ReleaseBusy() {}
    // The erase and draw passes: restore the background where the control was last drawn, and
    // draw it where it is now.
    virtual void Erase() {}
    virtual void Paint() {}
    // For a button control: the target section when `button` is this control's button, else null.
    virtual const std::string* ButtonTarget(const TVTButton* button) const {
        (void)button;
        return nullptr;
    }
};

// Where a loaded line stands: the file as opened (UTF-8; a packaged script's entry name), the
// line number in it, and the line's text (Windows-1250). For --trace and the messages' place.
struct TZQSourceLine {
    std::string File;
    int32_t Line = 0;
    std::string Text;
};

struct TZQControl {
    TZQKind Kind = TZQKind::None;
    std::string Name;
    std::unique_ptr<TZQControlObject> Control;
    // The creation line: the place of what the control shows later (a picture loaded when first
    // drawn, a button's target).
    TZQSourceLine Source;
};

// The mouse handling of a section's buttons; the 2D engine's button list stands behind it.
class TZQButtons {
public:
    virtual ~TZQButtons() = default;
    // Hover, press and click for this frame, without drawing; clicks reach the click handler.
    virtual void Update() = 0;
    // Draws every visible button with its current picture (the draw pass).
    virtual void Draw() = 0;
};

struct TZQEffect {
    std::string Keyword;
    int Code = 0;  // position of Keyword in the keyword table
    // The control the command acts on; reads null once the control has been freed.
    Ref<TZQControlObject> Control;
    std::string Params;
    int32_t LastTime = 0;
    uint32_t Remaining = 0;
    // WAITFORPOS: the position waited for, read once when the command is played.
    int32_t Target = 0;
    bool Waiting = false;
    bool Active = false;
    bool Started = false;
    // ZOOM3D: the zoom's work values, made when the command first starts and kept with it.
    std::optional<TZQEffectValue> Zoom;
    TZQSourceLine Source;
};

struct TZQSection {
    std::string Name;
    std::vector<std::unique_ptr<TZQEffect>> Commands;
    std::vector<std::unique_ptr<TZQControl>> Controls;
    std::unique_ptr<TZQButtons> Buttons;
    int32_t Index = -1;
    std::string BackgroundPackage;
    std::string BackgroundImage;
    uint32_t ClearColour = 0;
    TZQSection* Caller = nullptr;
    bool ShowCallerControls = false;
    // The software 3D scene of the section's 3D objects, made by its first CREATE3DOBJ; and whether
    // the draw pass under way has rendered it (the first visible 3D object renders them all).
    std::unique_ptr<TVN3D> Scene;
    bool SceneRendered = false;
    // The section's header line; empty for the main section.
    TZQSourceLine Source;

    TZQSection();
    // Frees the controls last first, so later controls never outlive what they were built on; the
    // scene, whose objects the 3D controls refer to, goes after them.
    ~TZQSection();
    TZQSection(const TZQSection&) = delete;
    TZQSection& operator=(const TZQSection&) = delete;
};

struct TZQVariable {
    std::string Name;
    std::string Value;
};

inline constexpr const char* kMainSectionName = "<Main Section>";

}  // namespace quarn
