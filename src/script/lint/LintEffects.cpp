// The linter's checks of timed effects and waits: numbers that make them last for ever or are no
// numbers at all, effects that leave their section unfinished (and the waits for them that then
// never end), and moves to where the control already stands, which never end.
#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "platform/Cp1250.h"
#include "script/Keywords.h"
#include "script/lint/LintModel.h"
#include "script/Params.h"

namespace quarn {
namespace {

// What a timed command reads, in order, and how it runs.
struct TimedForm {
    int Code;
    std::vector<const char*> Numbers;  // its integer parameters; the last is how long it lasts
    TZQKind Kind;        // what it acts on; None for any control (ZOOM3D) or none (WAIT)
    bool TakesTurns;     // waits while another effect holds its control
    bool Moves;          // the first two numbers are where it moves the control
    bool EndlessInPlace; // a move to where the control (or the zoom) already stands never ends
};

const TimedForm* FormOf(int code) {
    static const TimedForm kForms[] = {
        {kWait, {"time"}, TZQKind::None, false, false, false},
        {kImageAlpha, {"alpha", "duration"}, TZQKind::Image, true, false, false},
        {kMoveImage, {"x", "y", "duration"}, TZQKind::Image, true, true, true},
        {kMoveImageAlpha, {"x", "y", "alpha", "duration"}, TZQKind::Image, true, true, false},
        {kResizeImage, {"width", "height", "duration"}, TZQKind::Image, true, false, false},
        {kMoveResizeImage, {"x", "y", "width", "height", "duration"}, TZQKind::Image, true, true, false},
        {kMoveButton, {"x", "y", "duration"}, TZQKind::Button, true, true, true},
        {kButtonAlpha, {"alpha", "duration"}, TZQKind::Button, true, false, false},
        {kMoveText, {"x", "y", "duration"}, TZQKind::Text, true, true, true},
        {kMoveAnim, {"x", "y", "duration"}, TZQKind::Animation, true, true, true},
        {kMove3DObj, {"x", "y", "duration"}, TZQKind::Object3D, false, true, true},
        {kRot3DObjAlfa, {"angle", "duration"}, TZQKind::Object3D, false, false, false},
        {kRot3DObjBeta, {"angle", "duration"}, TZQKind::Object3D, false, false, false},
        {kRot3DObjGamma, {"angle", "duration"}, TZQKind::Object3D, false, false, false},
        {kZoom3D, {"zoom", "duration"}, TZQKind::None, false, false, true},
    };
    for (const TimedForm& f : kForms)
        if (f.Code == code) return &f;
    return nullptr;
}

bool IsRotation(int code) { return code == kRot3DObjAlfa || code == kRot3DObjBeta || code == kRot3DObjGamma; }

// The value play reads: -1 for an empty parameter, 0 (after its warning) for one that is no number.
int32_t PlayedInt(const std::string& params, int n) { return RunIntValue(RunParamAt(params, n)).value_or(0); }

constexpr const char* kNotANumber = "Hibás egész szám effekt paraméter.";

// Parameters that are missing or no numbers: the duration that reads as -1 lasts about 49 days.
void CheckNumbers(const LintCommand& c, const TimedForm& form, LintReport& report) {
    for (size_t i = 0; i < form.Numbers.size(); ++i) {
        const std::string param = RunParamAt(c.Params, int(i));
        const std::string name = form.Numbers[i];
        const std::optional<int32_t> value = RunIntValue(param);
        if (!value) {
            report.Warning(c.Place, c.Keyword + "'s " + name + " is not a number: " + Cp1250ToUtf8(param) +
                                        " (play shows \"" + kNotANumber + "\" and takes 0)");
            continue;
        }
        const bool lasts = i + 1 == form.Numbers.size();
        if (lasts && *value < 0) {
            const std::string ms = std::to_string(static_cast<uint32_t>(*value));
            report.Error(c.Place, (param.empty() ? c.Keyword + " has no " + name + ": it reads as -1, that is "
                                                 : c.Keyword + "'s " + name + " " + param + " is ") +
                                      ms + " ms (about 49 days), so it never ends");
        } else if (param.empty()) {
            report.Warning(c.Place, c.Keyword + " has no " + name + ": it reads as -1");
        }
    }
}

// SHOW3DOBJ converts its numbers strictly: one that is no number ends play.
void CheckShow3DNumbers(const LintCommand& c, LintReport& report) {
    static const char* kNames[] = {"x", "y", "alpha", "beta", "gamma"};
    for (int i = 0; i < 5; ++i) {
        const std::string param = RunParamAt(c.Params, i);
        if (!param.empty() && !ParseScriptInt(param))
            report.Error(c.Place, c.Keyword + "'s " + kNames[i] + " is not a number: " + Cp1250ToUtf8(param) +
                                      " (play ends with a failure report)");
    }
}

struct Point {
    int32_t X = 0, Y = 0;
    bool operator==(const Point&) const = default;
};

// Where a control stands when it is created; nullopt for kinds without a place.
std::optional<Point> CreatedAt(const ControlSpec& spec) {
    if (const auto* s = std::get_if<ImageSpec>(&spec)) return Point{s->X, s->Y};
    if (const auto* s = std::get_if<ButtonSpec>(&spec)) return Point{s->X, s->Y};
    if (const auto* s = std::get_if<TextSpec>(&spec)) return Point{s->X, s->Y};
    if (const auto* s = std::get_if<AnimSpec>(&spec)) return Point{s->X, s->Y};
    if (const auto* s = std::get_if<Object3DSpec>(&spec)) return Point{s->ScreenX, s->ScreenY};
    return std::nullopt;
}

bool Places(const LintCommand& c) {
    const TimedForm* form = FormOf(c.Code);
    return (form && form->Moves) || c.Code == kSetImagePos || c.Code == kShow3DObj;
}

// "line 11", or with its file when the line is in another one.
std::string LineOf(const LintPlace& place, const LintPlace& from) {
    return (place.File == from.File ? "line " : place.File + " line ") + std::to_string(place.Line);
}

using Millis = uint64_t;
constexpr Millis kNever = std::numeric_limits<Millis>::max();
Millis After(Millis start, Millis length) { return start >= kNever - length ? kNever : start + length; }

// One pass through a section's commands in the order in which they play, on its first visit,
// keeping what is known: where its controls stand, its 3D scene's zoom, the engine time (from the
// waits) and the effects still running. Where a command leads out of the section, what is known
// is forgotten.
class SectionWalk {
public:
    SectionWalk(const LintPart& part, size_t section, const std::vector<std::set<size_t>>& placedFrom,
                LintReport& report)
        : part_(part), section_(section), report_(report) {
        const LintSection& s = part.Sections[section];
        for (const int i : s.Controls) {
            const LintControl& control = part.Controls[size_t(i)];
            if (control.Refused) continue;
            // Only a control that no other section moves stands where it was made on the first visit.
            const std::set<size_t>& from = placedFrom[size_t(i)];
            if (const auto at = CreatedAt(control.Spec); at && std::all_of(from.begin(), from.end(), [&](size_t x) {
                                                             return x == section;
                                                         }))
                where_[i] = *at;
            if (control.Kind == TZQKind::Object3D) zoom_ = 200;  // the scene's zoom when it is made
        }
    }

    void Run() {
        for (const LintCommand& c : part_.Sections[section_].Commands)
            if (!Play(c)) return;
    }

private:
    struct Running {
        const LintCommand* Command;
        const TimedForm* Form;
        Millis End;
        bool Told;  // a finding has been made on it already
    };

    const LintControl* ControlOf(const LintCommand& c) const {
        if (c.Control < 0) return nullptr;
        const LintControl& control = part_.Controls[size_t(c.Control)];
        return control.Refused ? nullptr : &control;
    }

    // False when play does not go on to the next command.
    bool Play(const LintCommand& c) {
        const TimedForm* form = FormOf(c.Code);
        switch (c.Code) {
            case kWait:
                now_ = After(now_, static_cast<uint32_t>(PlayedInt(c.Params, 0)));
                return true;
            case kWaitFor:
                WaitFor(c);
                return true;
            case kWaitForPos:
                WaitUnknown();
                return true;
            case kSetImagePos:
                Place(c, Point{PlayedInt(c.Params, 0), PlayedInt(c.Params, 1)});
                return true;
            case kShow3DObj:
                Show3D(c);
                return true;
            case kSet3DZoom:
                if (zoom_) zoom_ = PlayedInt(c.Params, 0);
                return true;
            case kFree:
                if (c.Control >= 0) where_.erase(c.Control);
                return true;
            case kFreeSectionControls:
                where_.clear();
                return true;
            case kCall: case kRepeatedCall: case kIfCall: case kIfJump:
                // The sections entered may move anything and take any time; this one's effects
                // go on where they were when play comes back.
                where_.clear();
                WaitUnknown();
                return true;
            case kReturn:
                // Nothing has called the main section: its RETURN only warns, and play goes on.
                if (section_ == 0) return true;
                Leave(c);
                return false;
            case kJump:
                Leave(c);
                return true;
            case kQuit:
            case kEndPart:
                return false;
            default:
                if (form) Start(c, *form);
                return true;
        }
    }

    void Start(const LintCommand& c, const TimedForm& form) {
        const LintControl* control = ControlOf(c);
        if (!control || (form.Kind != TZQKind::None && control->Kind != form.Kind)) return;  // it does nothing
        if (IsRotation(c.Code) && RunFlagAt(c.Params, 2)) return;  // a continuous turn is meant to go on
        const int32_t duration = PlayedInt(c.Params, int(form.Numbers.size()) - 1);
        bool told = duration < 0;  // it never ends, and CheckNumbers has said so
        const Millis start = form.TakesTurns ? std::max(now_, busyUntil_[c.Control]) : now_;
        Millis end = told ? kNever : After(start, Millis(duration));
        if (form.EndlessInPlace && AlreadyThere(c, form)) {
            end = kNever;
            if (!c.MarkedEndless) {
                const std::string target = c.Code == kZoom3D
                                               ? "the zoom " + SectionTitle(part_, section_) + "'s scene already has (" +
                                                     std::to_string(*zoom_) + ")"
                                               : "where " + Cp1250ToUtf8(control->Name) + " already stands (" +
                                                     std::to_string(where_.at(c.Control).X) + "," +
                                                     std::to_string(where_.at(c.Control).Y) + ")";
                report_.Warning(c.Place, c.Keyword + " to " + target + " never ends" + WhatWaits(form) +
                                             " (end the line with \"// endless\" when that is meant)");
            }
            told = true;
        }
        if (form.Moves) {
            const Point to{PlayedInt(c.Params, 0), PlayedInt(c.Params, 1)};
            // Effects that take turns start from where the one before ended; the others run at once
            // from wherever the control is.
            if (form.TakesTurns)
                where_[c.Control] = to;
            else
                where_.erase(c.Control);
        }
        if (c.Code == kZoom3D) zoom_.reset();
        if (form.TakesTurns) busyUntil_[c.Control] = end;
        running_.push_back({&c, &form, end, told});
    }

    bool AlreadyThere(const LintCommand& c, const TimedForm& form) const {
        if (c.Code == kZoom3D) return zoom_ && *zoom_ == PlayedInt(c.Params, 0);
        const auto at = where_.find(c.Control);
        return form.Moves && at != where_.end() && at->second == Point{PlayedInt(c.Params, 0), PlayedInt(c.Params, 1)};
    }

    static std::string WhatWaits(const TimedForm& form) {
        if (!form.TakesTurns) return "";
        return form.Kind == TZQKind::Animation ? ": later effects on it never start"
                                               : ": WAITFOR on it and later effects on it wait for ever";
    }

    // WAITFOR waits for the effects of images, buttons and texts; an animation's or a sound's
    // for its playing, which takes a time the linter does not know; a 3D object's not at all.
    void WaitFor(const LintCommand& c) {
        const LintControl* control = ControlOf(c);
        if (!control) return;
        switch (control->Kind) {
            case TZQKind::Image: case TZQKind::Button: case TZQKind::Text:
                if (const auto it = busyUntil_.find(c.Control); it != busyUntil_.end() && it->second != kNever)
                    now_ = std::max(now_, it->second);
                break;
            case TZQKind::Animation: case TZQKind::Sound:
                WaitUnknown();
                break;
            default:
                break;
        }
    }

    // A wait of unknown length: every effect that ends by itself has ended after it.
    void WaitUnknown() {
        for (const Running& r : running_)
            if (r.End != kNever) now_ = std::max(now_, r.End);
    }

    void Place(const LintCommand& c, Point to) {
        const LintControl* control = ControlOf(c);
        if (!control || control->Kind != TZQKind::Image) return;
        // A move still running goes on from the new place.
        if (Moving(c.Control))
            where_.erase(c.Control);
        else
            where_[c.Control] = to;
    }

    void Show3D(const LintCommand& c) {
        const LintControl* control = ControlOf(c);
        if (!control || control->Kind != TZQKind::Object3D) return;
        const std::string x = RunParamAt(c.Params, 0), y = RunParamAt(c.Params, 1);
        if (x.empty() && y.empty()) return;  // it stays where it is
        if (x.empty() || y.empty() || Moving(c.Control))
            where_.erase(c.Control);
        else
            where_[c.Control] = Point{PlayedInt(c.Params, 0), PlayedInt(c.Params, 1)};
    }

    bool Moving(int control) const {
        return std::any_of(running_.begin(), running_.end(), [&](const Running& r) {
            return r.Command->Control == control && r.Form->Moves && r.End > now_;
        });
    }

    // RETURN or JUMP: the effects still running are not stepped again, and the images, buttons
    // and texts they hold stay busy until this section is entered again.
    void Leave(const LintCommand& exit) {
        const bool returns = exit.Code == kReturn;
        const int to = returns ? -1 : EnteredSection(part_, exit);
        std::map<int, const LintCommand*> held;
        bool zooming = false;
        for (Running& r : running_) {
            if (r.End <= now_) continue;
            const LintControl& control = part_.Controls[size_t(r.Command->Control)];
            if (r.Form->TakesTurns && control.Kind != TZQKind::Animation) held.emplace(r.Command->Control, r.Command);
            zooming |= r.Command->Code == kZoom3D;
            if (r.Told) continue;
            report_.Warning(r.Command->Place, r.Command->Keyword + " of " + Cp1250ToUtf8(control.Name) +
                                                  " is cut short: the " + exit.Keyword + " on " +
                                                  LineOf(exit.Place, r.Command->Place) + " leaves " +
                                                  SectionTitle(part_, section_) + " before it ends");
        }
        if (returns) {
            for (size_t x = 0; x < part_.Sections.size(); ++x) {
                const std::vector<LintCommand>& commands = part_.Sections[x].Commands;
                for (size_t i = 0; i < commands.size(); ++i) {
                    const int code = commands[i].Code;
                    const bool calls = code == kCall || code == kRepeatedCall || code == kIfCall;
                    if (x != section_ && calls && EnteredSection(part_, commands[i]) == int(section_))
                        WaitsThatNeverEnd(x, i + 1, held);
                }
            }
        } else if (to >= 0 && size_t(to) != section_) {
            WaitsThatNeverEnd(size_t(to), 0, held);
        }
        // Play comes back after the jump only when the section is entered again, which stops its
        // effects and gives their controls back; after a jump to another section, anything may
        // have moved meanwhile.
        for (const Running& r : running_)
            if (r.End > now_) where_.erase(r.Command->Control);
        if (zooming) zoom_.reset();
        if (to != int(section_)) where_.clear();
        running_.clear();
        busyUntil_.clear();
        now_ = 0;
    }

    // The first WAITFOR, from the command at index `from` of a section, on a control that stays busy.
    void WaitsThatNeverEnd(size_t section, size_t from, const std::map<int, const LintCommand*>& held) {
        if (held.empty()) return;
        const std::vector<LintCommand>& commands = part_.Sections[section].Commands;
        for (size_t i = from; i < commands.size(); ++i) {
            const LintCommand& c = commands[i];
            if (c.Code == kWaitFor) {
                const auto it = held.find(c.Control);
                if (it == held.end()) continue;
                report_.Warning(c.Place, "WAITFOR never ends: " + Cp1250ToUtf8(part_.Controls[size_t(c.Control)].Name) +
                                             " stays busy, as " + SectionTitle(part_, section_) + " left its " +
                                             it->second->Keyword + " (" + LineOf(it->second->Place, c.Place) +
                                             ") unfinished");
                return;
            }
            // Past any way out of the section, or into one that may give the control back.
            if (c.Code == kReturn || c.Code == kJump || c.Code == kQuit || c.Code == kEndPart ||
                EnteredSection(part_, c) >= 0)
                return;
        }
    }

    const LintPart& part_;
    size_t section_;
    LintReport& report_;
    std::map<int, Point> where_;
    std::optional<int32_t> zoom_;
    Millis now_ = 0;
    std::map<int, Millis> busyUntil_;
    std::vector<Running> running_;
};

}  // namespace

void CheckEffects(const LintModel& model, LintReport& report) {
    for (const LintPart& part : model.Parts) {
        // The sections whose commands place each control.
        std::vector<std::set<size_t>> placedFrom(part.Controls.size());
        for (size_t s = 0; s < part.Sections.size(); ++s) {
            for (const LintCommand& c : part.Sections[s].Commands) {
                if (const TimedForm* form = FormOf(c.Code)) CheckNumbers(c, *form, report);
                if (c.Code == kShow3DObj) CheckShow3DNumbers(c, report);
                if (c.Control >= 0 && Places(c)) placedFrom[size_t(c.Control)].insert(s);
            }
        }
        for (size_t s = 0; s < part.Sections.size(); ++s) SectionWalk(part, s, placedFrom, report).Run();
    }
}

}  // namespace quarn
