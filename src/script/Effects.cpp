#include "script/Effects.h"

#include <cmath>
#include <initializer_list>
#include <string>

#include "platform/GccFalsePositive.h"
#include "script/controls/Anim.h"
#include "script/controls/Button.h"
#include "script/controls/Image.h"
#include "script/Keywords.h"
#include "script/controls/Object3D.h"
#include "script/Params.h"
#include "script/Quarn.h"
#include "script/controls/Sound.h"
#include "script/controls/Text.h"
#include "soft3d/Scene.h"

namespace quarn {
namespace {

// A property an effect animates, with the control's present value of it.
struct Animated {
    TZQEffectValue& Value;
    int32_t Present;
};

// The scheme every linear effect shares. The first call starts the effect (targets and duration
// read, the control's Busy taken), or, when waits is set, waits while another effect holds the
// control; later calls advance the values by the engine time elapsed since the last step. True
// when they advanced. work is null for an effect that no control's flag stands behind.
bool Advance(TQuarn& quarn, TZQEffect& command, TZQEffectWork* work, bool waits, std::initializer_list<Animated> values) {
    const uint32_t now = quarn.Engine->Time();
    if (!command.Started) {
        if (waits && work->Busy) return false;
        command.Started = true;
        command.LastTime = static_cast<int32_t>(now);
        if (work) work->Busy = true;
        std::string params = command.Params;
        for (const Animated& v : values) v.Value.Target = quarn.RunInt(params);
        const auto duration = static_cast<uint32_t>(quarn.RunInt(params));
        if (work) work->Duration = duration;
        // A duration of 0 would divide by zero: such an effect reaches its target at its first step.
        const long double divisor = duration == 0 ? 1.0L : static_cast<long double>(duration);
        for (const Animated& v : values) {
            v.Value.Cur = v.Present;
            v.Value.Step = (static_cast<long double>(v.Value.Target) - v.Present) / divisor;
        }
        return false;
    }
    const uint32_t elapsed = now - static_cast<uint32_t>(command.LastTime);
    if (elapsed == 0) return false;
    command.LastTime = static_cast<int32_t>(now);
    for (const Animated& v : values) v.Value.Advance(elapsed);
    return true;
}

// The effects that take turns on their control.
bool Advance(TQuarn& quarn, TZQEffect& command, TZQEffectWork& work, std::initializer_list<Animated> values) {
    return Advance(quarn, command, &work, true, values);
}

void End(TZQEffect& command, TZQEffectWork& work) {
    work.Busy = false;
    command.Active = false;
}

// The move effects' last step: the rounded position is applied when it differs from where the
// control stands (place(x, y) moves it and returns whether it moved), and the effect ends once the
// control stands on its target.
template <class Place>
void PlaceStep(TQuarn& q, TZQEffect& c, TZQEffectWork& w, Place place) {
    const int32_t x = w.X.Rounded(), y = w.Y.Rounded();
    if (!place(x, y)) return;
    q.Dirty = true;
    if (x == w.X.Target && y == w.Y.Target) End(c, w);
}

// place for a control whose position is a pair of fields.
auto MoveFields(int32_t& fx, int32_t& fy) {
    return [&fx, &fy](int32_t x, int32_t y) {
        if (x == fx && y == fy) return false;
        fx = x;
        fy = y;
        return true;
    };
}

void ImageAlpha(TQuarn& q, TZQEffect& c, TZQImage& image) {
    TZQEffectWork& w = image.Work;
    if (!Advance(q, c, w, {{w.Alpha, image.Alpha()}})) return;
    q.Dirty |= image.StepAlpha(w.Alpha.Rounded());
    if (!w.Alpha.AtTarget()) return;
    q.Dirty |= image.SetAlpha(w.Alpha.Target);
    End(c, w);
}

void MoveImage(TQuarn& q, TZQEffect& c, TZQImage& image) {
    TZQEffectWork& w = image.Work;
    if (!Advance(q, c, w, {{w.X, image.X()}, {w.Y, image.Y()}})) return;
    PlaceStep(q, c, w, [&image](int32_t x, int32_t y) { return image.MoveTo(x, y); });
}

void MoveImageAlpha(TQuarn& q, TZQEffect& c, TZQImage& image) {
    TZQEffectWork& w = image.Work;
    if (!Advance(q, c, w, {{w.X, image.X()}, {w.Y, image.Y()}, {w.Alpha, image.Alpha()}})) return;
    q.Dirty |= image.MoveTo(w.X.Rounded(), w.Y.Rounded());
    q.Dirty |= image.StepAlpha(w.Alpha.Rounded());
    if (!w.X.AtTarget() || !w.Y.AtTarget() || !w.Alpha.AtTarget()) return;
    q.Dirty |= image.MoveTo(w.X.Target, w.Y.Target);
    q.Dirty |= image.SetAlpha(w.Alpha.Target);
    End(c, w);
}

void ResizeImage(TQuarn& q, TZQEffect& c, TZQImage& image, bool move) {
    TZQEffectWork& w = image.Work;
    if (move) {
        if (!Advance(q, c, w, {{w.X, image.X()}, {w.Y, image.Y()}, {w.Width, image.Width}, {w.Height, image.Height}}))
            return;
        q.Dirty |= image.MoveTo(w.X.Rounded(), w.Y.Rounded());
    } else if (!Advance(q, c, w, {{w.Width, image.Width}, {w.Height, image.Height}})) {
        return;
    }
    q.Dirty |= image.ResizeTo(w.Width.Rounded(), w.Height.Rounded());
    const bool placed = !move || (image.X() == w.X.Target && image.Y() == w.Y.Target);
    if (placed && w.Width.AtTarget() && w.Height.AtTarget()) End(c, w);
}

void MoveButton(TQuarn& q, TZQEffect& c, TZQButton& button) {
    TZQEffectWork& w = button.Work;
    if (!button.Button) return;
    TVTButton& b = *button.Button;
    if (!Advance(q, c, w, {{w.X, b.GetX()}, {w.Y, b.GetY()}})) return;
    PlaceStep(q, c, w, [&b](int32_t x, int32_t y) {
        if (x == b.GetX() && y == b.GetY()) return false;
        b.SetX(x);
        b.SetY(y);
        return true;
    });
}

void ButtonAlpha(TQuarn& q, TZQEffect& c, TZQButton& button) {
    TZQEffectWork& w = button.Work;
    if (!button.Button) return;
    TVTButton& b = *button.Button;
    if (!Advance(q, c, w, {{w.Alpha, b.Alpha}})) return;
    const int32_t alpha = w.Alpha.Rounded();
    // Applied when changed; the step that reaches the target is applied too, although the bit-1
    // rule may already have given the button that alpha, or the effect would never end.
    if (alpha == b.Alpha && alpha != w.Alpha.Target) return;
    b.SetAlpha(alpha);
    b.Visible = true;
    q.Dirty = true;
    if (b.Alpha == w.Alpha.Target) End(c, w);
    if (b.Alpha < 255) b.SetAlpha(b.Alpha & 253);
}

void MoveText(TQuarn& q, TZQEffect& c, TZQText& text) {
    TZQEffectWork& w = text.Work;
    if (!Advance(q, c, w, {{w.X, text.X}, {w.Y, text.Y}})) return;
    PlaceStep(q, c, w, MoveFields(text.X, text.Y));
}

void MoveAnim(TQuarn& q, TZQEffect& c, TZQAnim& anim) {
    TZQEffectWork& w = anim.Work;
    if (!Advance(q, c, w, {{w.X, anim.Left()}, {w.Y, anim.Top()}})) return;
    PlaceStep(q, c, w, [&anim](int32_t x, int32_t y) { return anim.MoveTo(x, y); });
}

void ShowMusicPos(TQuarn& q, TZQSound& sound) {
    // The line is redrawn every frame while its section is current; the command never ends.
    q.Engine->RestoreBackground(0, 0, 200, 12);
    // GCC 12 sees an overlapping copy in the inlined string concatenation where there is none.
    QUARN_GCC_FALSE_POSITIVE_BEGIN("-Wrestrict")
    q.Engine->SetStatusText(":" + sound.PositionText());
    QUARN_GCC_FALSE_POSITIVE_END
}

void ShowTimer(TQuarn& q) {
    // The line is redrawn over the picture every frame: its area is restored first.
    q.Engine->RestoreBackground(0, 0, 200, 12);
    q.Engine->SetStatusText(std::to_string(q.Engine->Time()));
}

void Move3DObj(TQuarn& q, TZQEffect& c, TZQ3DObj& o) {
    TZQEffectWork& w = o.Work;
    TObject3DRec& r = o.Object;
    // Moves run alongside the rotations: they do not wait for the object, though they hold it.
    if (!Advance(q, c, &w, false, {{w.X, r.ScreenX}, {w.Y, r.ScreenY}})) return;
    PlaceStep(q, c, w, MoveFields(r.ScreenX, r.ScreenY));
}

enum class Axis { Alfa, Beta, Gamma };

// ROT3DOBJALFA, ROT3DOBJBETA (which turns the other way) and ROT3DOBJGAMMA: a turn at a steady
// speed, in hundredths of a degree, that never waits for the object.
void Rotate(TQuarn& q, TZQEffect& c, TZQ3DObj& o, Axis axis) {
    TZQRotation& turn = axis == Axis::Alfa ? o.Alfa : axis == Axis::Beta ? o.Beta : o.Gamma;
    int32_t& angle = axis == Axis::Alfa ? o.Object.Alpha : axis == Axis::Beta ? o.Object.Beta : o.Object.Gamma;
    constexpr long double kTurn = 36000;
    const uint32_t now = q.Engine->Time();
    if (!c.Started) {
        c.Started = true;
        c.LastTime = static_cast<int32_t>(now);
        o.Work.Busy = true;
        std::string params = c.Params;
        turn.Target = q.RunInt(params);
        o.Work.Duration = static_cast<uint32_t>(q.RunInt(params));
        o.Continuous = RunFlag(params);
        turn.Cur = angle;
        // The target does not enter the speed. A duration of 0 turns as one of 1 ms does.
        const long double duration = o.Work.Duration == 0 ? 1.0L : static_cast<long double>(o.Work.Duration);
        turn.Speed = (o.Continuous ? kTurn : std::fabs(kTurn - static_cast<long double>(angle))) / duration;
        return;
    }
    const uint32_t elapsed = now - static_cast<uint32_t>(c.LastTime);
    if (elapsed == 0) return;
    c.LastTime = static_cast<int32_t>(now);
    const long double step = static_cast<long double>(elapsed) * turn.Speed;
    turn.Cur += axis == Axis::Beta ? -step : step;
    // Back into one turn, where 36000 may stay 36000 (the scene draws it as 0). A step of more
    // than a turn (a very short duration) is folded whole, so the angle never runs away.
    if (turn.Cur > kTurn) {
        turn.Cur = std::fmod(turn.Cur, kTurn);
        if (turn.Cur == 0) turn.Cur = kTurn;
    } else if (turn.Cur < 0) {
        turn.Cur = std::fmod(turn.Cur, kTurn);
        if (turn.Cur < 0) turn.Cur += kTurn;
    }
    const auto rounded = static_cast<int32_t>(std::nearbyint(turn.Cur));
    if (rounded == angle) return;
    angle = rounded;
    q.Dirty = true;
    bool ends = !o.Continuous && angle == turn.Target;
    // A turn about the viewing axis also ends once the object is hidden or another of its effects
    // has ended (and given its Busy flag back).
    if (axis == Axis::Alfa) ends = ends || !o.Work.Busy || !o.Object.Visible;
    if (ends) End(c, o.Work);
}

// ZOOM3D: the zoom of the scene of the section whose command it is; a section without 3D objects
// has none, and the command does nothing.
void Zoom3D(TQuarn& q, TZQEffect& c) {
    TVN3D* scene = q.CurrentSection->Scene.get();
    if (!scene || !c.Control) return;
    if (!c.Zoom) c.Zoom.emplace();
    TZQEffectValue& zoom = *c.Zoom;
    if (!Advance(q, c, nullptr, false, {{zoom, scene->Zoom}})) return;
    const int32_t value = zoom.Rounded();
    if (value == scene->Zoom) return;  // applied when changed
    scene->Zoom = value;
    q.Dirty = true;
    if (zoom.Cur == zoom.Target) c.Active = false;
}

// Runs effect on the command's control when it is a T; other kinds are left alone.
template <class T, class F>
void On(TZQEffect& command, F effect) {
    if (auto* control = dynamic_cast<T*>(command.Control.get())) effect(*control);
}

// The same for the image effects, which load an image's texture first when it has none yet.
template <class F>
void OnImage(TZQEffect& command, F effect) {
    On<TZQImage>(command, [&](TZQImage& image) {
        image.EnsureTexture();
        effect(image);
    });
}

}  // namespace

void StepEffect(TQuarn& quarn, TZQEffect& c) {
    TQuarn& q = quarn;
    switch (c.Code) {
        case kImageAlpha: OnImage(c, [&](TZQImage& i) { ImageAlpha(q, c, i); }); break;
        case kMoveImage: OnImage(c, [&](TZQImage& i) { MoveImage(q, c, i); }); break;
        case kMoveImageAlpha: OnImage(c, [&](TZQImage& i) { MoveImageAlpha(q, c, i); }); break;
        case kResizeImage: OnImage(c, [&](TZQImage& i) { ResizeImage(q, c, i, false); }); break;
        case kMoveResizeImage: OnImage(c, [&](TZQImage& i) { ResizeImage(q, c, i, true); }); break;
        case kMoveButton: On<TZQButton>(c, [&](TZQButton& b) { MoveButton(q, c, b); }); break;
        case kButtonAlpha: On<TZQButton>(c, [&](TZQButton& b) { ButtonAlpha(q, c, b); }); break;
        case kMoveText: On<TZQText>(c, [&](TZQText& t) { MoveText(q, c, t); }); break;
        case kMoveAnim: On<TZQAnim>(c, [&](TZQAnim& a) { MoveAnim(q, c, a); }); break;
        case kMove3DObj: On<TZQ3DObj>(c, [&](TZQ3DObj& o) { Move3DObj(q, c, o); }); break;
        case kRot3DObjAlfa: On<TZQ3DObj>(c, [&](TZQ3DObj& o) { Rotate(q, c, o, Axis::Alfa); }); break;
        case kRot3DObjBeta: On<TZQ3DObj>(c, [&](TZQ3DObj& o) { Rotate(q, c, o, Axis::Beta); }); break;
        case kRot3DObjGamma: On<TZQ3DObj>(c, [&](TZQ3DObj& o) { Rotate(q, c, o, Axis::Gamma); }); break;
        case kZoom3D: Zoom3D(q, c); break;
        case kShowMusicPos: On<TZQSound>(c, [&](TZQSound& s) { ShowMusicPos(q, s); }); break;
        case kShowTimer: ShowTimer(q); break;
        default: break;
    }
}

}  // namespace quarn
