// The linter's checks of controls: commands that cannot act on the control they name, controls
// that nothing ever shows, and waits that never end.
#include <set>

#include "platform/Cp1250.h"
#include "script/Keywords.h"
#include "script/lint/LintModel.h"

namespace quarn {
namespace {

// The kind of control a command acts on; None for the commands that take any kind (WAITFOR,
// WAITFORPOS, ZOOM3D, FREE).
TZQKind KindActedOn(int code) {
    switch (code) {
        case kSetImagePos: case kSetImageAnim: case kShowImage: case kImageAlpha: case kMoveImage:
        case kMoveImageAlpha: case kResizeImage: case kMoveResizeImage:
            return TZQKind::Image;
        case kMoveButton: case kButtonAlpha: case kSetButton:
            return TZQKind::Button;
        case kShowText: case kMoveText:
            return TZQKind::Text;
        case kPlayAnim: case kMoveAnim: case kStopAnim:
            return TZQKind::Animation;
        case kPlaySound: case kShowMusicPos: case kStopSound:
            return TZQKind::Sound;
        case kShow3DObj: case kMove3DObj: case kRot3DObjAlfa: case kRot3DObjBeta: case kRot3DObjGamma:
            return TZQKind::Object3D;
        default:
            return TZQKind::None;
    }
}

const char* KindName(TZQKind kind) {
    switch (kind) {
        case TZQKind::Image: return "an image";
        case TZQKind::Button: return "a button";
        case TZQKind::Text: return "a text";
        case TZQKind::Animation: return "an animation";
        case TZQKind::Sound: return "a sound";
        case TZQKind::Object3D: return "a 3D object";
        default: return "nothing";
    }
}

// Whether a command shows its control (of the kind it acts on).
bool Shows(const LintCommand& c) {
    switch (c.Code) {
        case kSetImagePos: return RunFlagAt(c.Params, 2);
        case kShowImage: return RunFlagAt(c.Params, 0);
        case kSetButton: return RunFlagAt(c.Params, 1);
        case kButtonAlpha: return true;  // the fade makes the button visible
        case kShow3DObj: return RunFlagAt(c.Params, 5);
        case kPlayAnim: return true;  // a video is drawn only while it plays
        default: return false;
    }
}

// Whether the control is shown from its creation on; nullopt for a kind that is never drawn.
std::optional<bool> VisibleAtCreation(const ControlSpec& spec) {
    if (const auto* s = std::get_if<ImageSpec>(&spec)) return s->Visible;
    if (const auto* s = std::get_if<ButtonSpec>(&spec)) return s->Visible;
    if (const auto* s = std::get_if<Object3DSpec>(&spec)) return s->Visible;
    if (std::holds_alternative<AnimSpec>(spec)) return false;
    return std::nullopt;  // texts start visible; sounds and backgrounds are not controls one shows
}

// The looped sound or animation a control plays, for WAITFOR.
const char* LoopedMedia(const ControlSpec& spec) {
    if (const auto* s = std::get_if<SoundSpec>(&spec); s && s->Looped) return "sound";
    if (const auto* s = std::get_if<AnimSpec>(&spec); s && s->Looped) return "animation";
    return nullptr;
}

}  // namespace

void CheckControls(const LintModel& model, LintReport& report) {
    for (const LintPart& part : model.Parts) {
        std::vector<bool> shown(part.Controls.size(), false);
        for (const LintSection& s : part.Sections) {
            for (const LintCommand& c : s.Commands) {
                if (c.Control < 0) continue;
                const LintControl& control = part.Controls[size_t(c.Control)];
                if (control.Refused) continue;
                const std::string name = Cp1250ToUtf8(control.Name);
                const TZQKind wanted = KindActedOn(c.Code);
                if (wanted != TZQKind::None && wanted != control.Kind) {
                    report.Warning(c.Place, c.Keyword + " acts on " + KindName(wanted) + ", but " + name + " is " +
                                                KindName(control.Kind));
                    continue;
                }
                if (Shows(c)) shown[size_t(c.Control)] = true;
                if (c.Code == kWaitFor)
                    if (const char* media = LoopedMedia(control.Spec))
                        report.Warning(c.Place, std::string("WAITFOR on a looped ") + media + " never ends: " + name);
            }
        }
        for (size_t i = 0; i < part.Controls.size(); ++i) {
            const LintControl& control = part.Controls[i];
            const std::optional<bool> visible = VisibleAtCreation(control.Spec);
            if (control.Refused || !visible || *visible || shown[i]) continue;
            report.Warning(control.Place, "control never shown: " + Cp1250ToUtf8(control.Name));
        }
        // ".WAV" anywhere in the name takes the wave player, which only the 2D engine has.
        for (const LintControl& control : part.Controls)
            if (const auto* sound = std::get_if<SoundSpec>(&control.Spec);
                sound && model.Accelerated() && AsciiUpper(sound->File).find(".WAV") != std::string::npos)
                report.Warning(control.Place, "the accelerated engine has no wave player: " +
                                                  Cp1250ToUtf8(control.Name) + " stays silent (" +
                                                  Cp1250ToUtf8(sound->File) + ")");
    }
}

}  // namespace quarn

namespace quarn {
namespace {

bool IsDrawn(TZQKind kind) {
    return kind == TZQKind::Image || kind == TZQKind::Button || kind == TZQKind::Text ||
           kind == TZQKind::Animation || kind == TZQKind::Object3D;
}

}  // namespace

void CheckDrawing(const LintModel& model, LintReport& report) {
    for (const LintPart& part : model.Parts) {
        const size_t count = part.Sections.size();
        std::vector<size_t> owner(part.Controls.size(), 0);
        std::vector<bool> showsCallers(count, false);
        for (size_t s = 0; s < count; ++s) {
            for (const int i : part.Sections[s].Controls) owner[size_t(i)] = s;
            for (const LintCommand& c : part.Sections[s].Commands) showsCallers[s] = showsCallers[s] || c.Code == kShowCallerControls;
        }
        const std::vector<std::vector<size_t>> from = EnteredFrom(part);
        // The sections whose controls may be drawn while `section` is current: its own, and, when it
        // draws its callers' controls, those of every section that may have entered it, and so on
        // while they draw their callers' too.
        auto drawnWith = [&](size_t section, bool callers) {
            std::vector<bool> drawn(count, false);
            drawn[section] = true;
            std::vector<size_t> todo;
            if (callers) todo = from[section];
            while (!todo.empty()) {
                const size_t s = todo.back();
                todo.pop_back();
                if (drawn[s]) continue;
                drawn[s] = true;
                if (showsCallers[s]) todo.insert(todo.end(), from[s].begin(), from[s].end());
            }
            return drawn;
        };
        for (size_t s = 0; s < count; ++s) {
            bool callers = false;  // SHOWCALLERCONTROLS played before the command
            std::set<int> told;
            for (const LintCommand& c : part.Sections[s].Commands) {
                callers = callers || c.Code == kShowCallerControls;
                // ZOOM3D names a control only to be a control command; FREE only removes it.
                if (c.Control < 0 || c.Code == kZoom3D || c.Code == kFree) continue;
                const LintControl& control = part.Controls[size_t(c.Control)];
                const size_t home = owner[size_t(c.Control)];
                if (control.Refused || !IsDrawn(control.Kind) || home == s || told.count(c.Control)) continue;
                if (drawnWith(s, callers)[home]) continue;
                told.insert(c.Control);
                report.Warning(c.Place, Cp1250ToUtf8(control.Name) + " is not drawn while " + SectionTitle(part, s) +
                                            " runs: it belongs to " + SectionTitle(part, home) + ", whose controls " +
                                            SectionTitle(part, s) + " does not draw" +
                                            (callers ? "" : " (SHOWCALLERCONTROLS at its start draws its callers' controls too)"));
            }
        }
    }
}

}  // namespace quarn
