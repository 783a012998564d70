/*
 * Carries out control creation and the commands that act on controls at once. The control type is
 * chosen by the spec's alternative and by which engine runs, 2D or accelerated. Commands find
 * their control by dynamic_cast, so a command on the wrong kind, or on a freed control, falls
 * through silently. Backgrounds and clears paint into the 2D background buffer, copy it to the
 * whole screen and mark the frame dirty. The erase and draw passes walk the current section and,
 * through ShowCallerControls, its callers.
 */
#include "script/controls/Controls.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "ddraw/DDraw.h"
#include "ddraw/DrawTarget.h"
#include "d3d/Engine.h"
#include "ddraw/Engine.h"
#include "ddraw/Sprite.h"
#include "script/controls/Button.h"
#include "script/Effects.h"
#include "script/engines/Engine2D.h"
#include "script/controls/Image.h"
#include "script/Keywords.h"
#include "script/controls/Object3D.h"
#include "script/Params.h"
#include "script/controls/Anim.h"
#include "script/Quarn.h"
#include "script/controls/Sound.h"
#include "script/controls/Text.h"
#include "soft3d/Scene.h"

namespace quarn {

namespace {

// Prefix of the LineError for a creation command the running engine cannot carry out; the
// command's keyword is appended.
constexpr char kNotOnThisEngine[] = "Control kind not available on this engine: ";

}  // namespace

// Returns the 2D engine or throws with the command's name, so a caller that only needs the check,
// as CREATEBUTTON does, can discard the result.
TVTEngine& TZQControls::Engine2D(const char* command) const {
    TVTEngine* engine = quarn_.Engine->As2D();
    if (!engine) throw LineError(kNotOnThisEngine + std::string(command));
    return *engine;
}

std::unique_ptr<TZQControlObject> TZQControls::Create(const ControlSpec& spec) {
    // Controls are made for the section current at the moment; quarn_.CurrentSection must be
    // non-null here.
    TZQSection& section = *quarn_.CurrentSection;
    using Made = std::unique_ptr<TZQControlObject>;
    return std::visit(
        EveryKind{
            [&](const BackgroundSpec& s) -> Made {
                // The accelerated engine has no background buffer to paint a picture into.
                if (!quarn_.Engine->Is2D()) throw LineError(std::string(kNotOnThisEngine) + "CREATEBACKGROUND");
                LoadBackground(section, s.Package, s.Image);
                // A background is painted at once and recorded on the section; it is no control
                // object, so null is returned.
                return nullptr;
            },
            [&](const ImageSpec& s) -> Made {
                // Images work on both engines. The accelerated one draws through its D3D device
                // with the low-video-memory setting; otherwise the 2D draw object is used, which
                // throws on any other engine.
                if (TZRengine* engine = quarn_.Engine->AsAccelerated())
                    return std::make_unique<TZQImage>(quarn_, *engine->D3D, s, quarn_.LowVideoMemory);
                return std::make_unique<TZQImage>(quarn_, *Engine2D("CREATEIMAGE").Draw, s);
            },
            [&](const ButtonSpec& s) -> Made {
                Engine2D("CREATEBUTTON");
                // A section made before the engine has no button list yet: it gets its own.
                if (!section.Buttons) quarn_.Engine->PrepareSection(section);
                // The reference dynamic_cast throws std::bad_cast if the section's buttons are not
                // the 2D engine's list.
                auto& list = dynamic_cast<TZQButtonList2D&>(*section.Buttons).List;
                return std::make_unique<TZQButton>(quarn_, list, s);
            },
            [&](const TextSpec& s) -> Made {
                TVTEngine& engine = Engine2D("CREATETEXT");
                return std::make_unique<TZQText>(quarn_, *engine.Draw, *engine.Font, s);
            },
            [&](const SoundSpec& s) -> Made { return std::make_unique<TZQSound>(quarn_, *quarn_.Engine, s); },
            [&](const AnimSpec& s) -> Made { return std::make_unique<TZQAnim>(quarn_, Engine2D("CREATEANIM"), s); },
            [&](const Object3DSpec& s) -> Made {
                // The section is passed too, since its Scene is made by the first CREATE3DOBJ.
                return std::make_unique<TZQ3DObj>(quarn_, section, *Engine2D("CREATE3DOBJ").Draw, s);
            },
        },
        spec);
}

void TZQControls::Play(TZQEffect& command) {
    TZQControlObject* control = command.Control.get();
    // Code is the keyword's index in the keyword table; codes not listed do nothing here.
    switch (command.Code) {
        case kSetImagePos:
        case kShowImage:
            if (auto* image = dynamic_cast<TZQImage*>(control)) {
                // The flag tells SETIMAGEPOS from SHOWIMAGE; both clear Waiting and ask for a
                // redraw.
                image->Show(command.Params, command.Code == kSetImagePos);
                command.Waiting = false;
                quarn_.Dirty = true;
            }
            break;
        case kSetImageAnim:
            if (auto* image = dynamic_cast<TZQImage*>(control)) {
                image->SetAnim(command.Params);
                // Set here and not cleared; HasAnimatedImage below checks a section's images
                // afresh.
                quarn_.HasAnimatedImage = true;
                quarn_.Dirty = true;
            }
            break;
        case kSetButton:
            // Shows at the next redraw: SETBUTTON does not ask for one.
            if (auto* button = dynamic_cast<TZQButton*>(control)) {
                button->Set(command.Params);
                command.Waiting = false;
            }
            break;
        case kPlayAnim:
            // While this record is Active, a repeated PLAYANIM does not restart the video.
            if (auto* anim = dynamic_cast<TZQAnim*>(control); anim && !command.Active) {
                anim->Run();
                command.Started = command.Active = true;
            }
            break;
        case kStopAnim:
            if (auto* anim = dynamic_cast<TZQAnim*>(control)) anim->Stop();
            command.Active = false;
            break;
        case kPlaySound:
            // A second PLAYSOUND of the same record while it is Active does nothing.
            if (auto* sound = dynamic_cast<TZQSound*>(control); sound && !command.Active) {
                sound->Play();
                command.Started = command.Active = true;
                // The engine time at the start, narrowed to 32 bits.
                command.LastTime = static_cast<int32_t>(quarn_.Engine->Time());
            }
            break;
        case kStopSound:
            if (auto* sound = dynamic_cast<TZQSound*>(control)) sound->Stop();
            command.Active = false;
            break;
        case kShowText:
            if (auto* text = dynamic_cast<TZQText*>(control)) {
                // RunFlag consumes from the string it is given, so a copy keeps the command's
                // Params whole for a later play.
                std::string params = command.Params;
                text->Visible = RunFlag(params);
                quarn_.Dirty = true;
            }
            break;
        case kShow3DObj:
            if (auto* object = dynamic_cast<TZQ3DObj*>(control)) {
                object->Show(command.Params);
                command.Waiting = false;
                quarn_.Dirty = true;
            }
            break;
        case kSet3DZoom:
            // A section without 3D objects has no zoom to set.
            if (TVN3D* scene = quarn_.CurrentSection->Scene.get()) {
                std::string params = command.Params;
                // Same copy; the zoom is read as an integer and set straight on the scene.
                scene->Zoom = quarn_.RunInt(params);
                quarn_.Dirty = true;
            }
            break;
        default:
            break;
    }
}

void TZQControls::StepEffect(TZQEffect& command) { quarn::StepEffect(quarn_, command); }

bool TZQControls::BeforePosition(TZQEffect& command, TZQKind, int32_t position) {
    const TZQControlObject* control = command.Control.get();
    // Under the accelerated engine a sound's position is never waited for.
    if (const auto* sound = dynamic_cast<const TZQSound*>(control))
        return quarn_.Engine->Is2D() && sound->BeforePosition(position);
    // Animations are waited for on either engine; any other control never holds a WAITFORPOS.
    if (const auto* anim = dynamic_cast<const TZQAnim*>(control)) return anim->BeforePosition(position);
    return false;
}

void TZQControls::LoadBackground(TZQSection& section, const std::string& package, const std::string& image) {
    // Only the 2D engine has pixels to paint; on another engine the section still records the
    // names.
    if (TVTEngine* engine = quarn_.Engine->As2D()) {
        TVTDDraw& draw = *engine->Draw;
        {
            // The sprite lives only inside this block, and the scope sends PutSprite into the
            // background buffer instead of the screen. Both end before the buffer is copied out.
            TVTSprite sprite(&draw);
            if (!package.empty())
                sprite.LoadFromPackage(package, image, false);
            else
                sprite.LoadFromFile(image);
            DrawTargetScope background(draw.BackgroundDesc);
            sprite.PutSprite();
        }
        // Restores the whole screen, from (0,0) over Width by Height, out of the new background.
        draw.RestoreBackground(0, 0, draw.Width, draw.Height);
    }
    // A picture background replaces a colour one, so the colour is reset to 0.
    section.ClearColour = 0;
    section.BackgroundPackage = package;
    section.BackgroundImage = image;
    AfterBackground(section);
}

void TZQControls::Clear(TZQSection& section, uint32_t colour) {
    if (TVTEngine* engine = quarn_.Engine->As2D()) {
        TVTDDraw& draw = *engine->Draw;
        {
            DrawTargetScope background(draw.BackgroundDesc);
            draw.FillTarget(colour);
        }
        draw.RestoreBackground(0, 0, draw.Width, draw.Height);
    } else if (TZRengine* engine = quarn_.Engine->AsAccelerated()) {
        // The accelerated engine has no background buffer, so its device is cleared directly.
        engine->D3D->Clear(colour);
    }
    // Only the image name is cleared; BackgroundPackage keeps its last value.
    section.BackgroundImage.clear();
    section.ClearColour = colour;
    AfterBackground(section);
}

void TZQControls::AfterBackground(TZQSection& section) {
    quarn_.Dirty = true;
    // A background change in a called section sets RestoreOnReturn; one in the main section does
    // not.
    if (&section != &quarn_.MainSection()) quarn_.RestoreOnReturn = true;
}

bool TZQControls::HasAnimatedImage(const TZQSection& section) const {
    // Stops at the first image cut into frames; a section without controls gives false.
    return std::any_of(section.Controls.begin(), section.Controls.end(), [](const auto& c) {
        const auto* image = dynamic_cast<const TZQImage*>(c->Control.get());
        return image && image->Animated();
    });
}

bool TZQControls::ButtonStatesChanged(TZQSection& section) {
    // Returns at the first changed button, so buttons after it keep their old ShownState until a
    // later call.
    for (const auto& c : section.Controls)
        if (auto* button = dynamic_cast<TZQButton*>(c->Control.get()); button && button->StateChanged()) return true;
    return false;
}

template <class F>
void TZQControls::ForShownSections(F visit) {
    // Caller links can form a cycle: the walk ends at a section it has already visited.
    std::vector<TZQSection*> visited;
    // Suppose B is current and shows its callers with Caller A, and A shows its callers with
    // Caller B. The walk visits B and A, then stops because B is already in visited. A section
    // without ShowCallerControls ends the walk after itself.
    for (TZQSection* s = quarn_.CurrentSection; s && std::find(visited.begin(), visited.end(), s) == visited.end();
         s = s->ShowCallerControls ? s->Caller : nullptr) {
        visited.push_back(s);
        visit(*s);
    }
}

void TZQControls::ErasePass() {
    // When made, the batch lives until the pass returns, so every Erase below runs inside it.
    // Without a 2D engine, or with no engine, none is made.
    std::optional<RestoreBatch> batch;
    if (TVTEngine* engine = quarn_.Engine ? quarn_.Engine->As2D() : nullptr) batch.emplace(*engine->Draw);
    ForShownSections([](TZQSection& s) {
        for (const auto& c : s.Controls)
            if (c->Control) c->Control->Erase();
    });
}

void TZQControls::DrawPass() {
    ForShownSections([this](TZQSection& s) {
        // The section's button list draws its buttons before the controls paint; TZQButton::Paint
        // only records where they stand.
        if (s.Buttons) s.Buttons->Draw();
        // Reset for each section on each pass, so the first visible 3D object of this pass renders
        // the scene again.
        s.SceneRendered = false;
        for (const auto& c : s.Controls) {
            if (!c->Control) continue;
            // Sets the place (creation line and section) for the length of one Paint, so what is
            // reported while drawing names that line.
            const TZQPlace::Scope place(quarn_.Place, c->Source, s);
            c->Control->Paint();
        }
    });
}

}  // namespace quarn
