#include "script/Effects.h"

#include <initializer_list>
#include <string>

#include "script/Anim.h"
#include "script/Button.h"
#include "script/Image.h"
#include "script/Keywords.h"
#include "script/Quarn.h"
#include "script/Sound.h"
#include "script/Text.h"

namespace quarn {
namespace {

// A property an effect animates, with the control's present value of it.
struct Animated {
    TZQEffectValue& Value;
    int32_t Present;
};

// The scheme every linear effect shares. The first call starts the effect (targets and duration
// read, the control's Busy taken), or waits while another effect holds the control; later calls
// advance the values by the engine time elapsed since the last step. True when they advanced.
bool Advance(TQuarn& quarn, TZQEffect& command, TZQEffectWork& work, std::initializer_list<Animated> values) {
    const uint32_t now = quarn.Engine->Time();
    if (!command.Started) {
        if (work.Busy) return false;
        command.Started = true;
        command.LastTime = static_cast<int32_t>(now);
        work.Busy = true;
        std::string params = command.Params;
        for (const Animated& v : values) v.Value.Target = quarn.RunInt(params);
        work.Duration = static_cast<uint32_t>(quarn.RunInt(params));
        // A duration of 0 would divide by zero: such an effect reaches its target at its first step.
        const long double duration = work.Duration == 0 ? 1.0L : static_cast<long double>(work.Duration);
        for (const Animated& v : values) {
            v.Value.Cur = v.Present;
            v.Value.Step = (static_cast<long double>(v.Value.Target) - v.Present) / duration;
        }
        return false;
    }
    const uint32_t elapsed = now - static_cast<uint32_t>(command.LastTime);
    if (elapsed == 0) return false;
    command.LastTime = static_cast<int32_t>(now);
    for (const Animated& v : values) v.Value.Advance(elapsed);
    return true;
}

void End(TZQEffect& command, TZQEffectWork& work) {
    work.Busy = false;
    command.Active = false;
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
    if (!image.MoveTo(w.X.Rounded(), w.Y.Rounded())) return;  // applied when changed
    q.Dirty = true;
    if (image.X() == w.X.Target && image.Y() == w.Y.Target) End(c, w);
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
    const int32_t x = w.X.Rounded(), y = w.Y.Rounded();
    if (x == b.GetX() && y == b.GetY()) return;  // applied when changed
    b.SetX(x);
    b.SetY(y);
    q.Dirty = true;
    if (x == w.X.Target && y == w.Y.Target) End(c, w);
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
    const int32_t x = w.X.Rounded(), y = w.Y.Rounded();
    if (x == text.X && y == text.Y) return;  // applied when changed
    text.X = x;
    text.Y = y;
    q.Dirty = true;
    if (x == w.X.Target && y == w.Y.Target) End(c, w);
}

void MoveAnim(TQuarn& q, TZQEffect& c, TZQAnim& anim) {
    TZQEffectWork& w = anim.Work;
    if (!Advance(q, c, w, {{w.X, anim.Left()}, {w.Y, anim.Top()}})) return;
    const int32_t x = w.X.Rounded(), y = w.Y.Rounded();
    if (!anim.MoveTo(x, y)) return;  // applied when changed
    q.Dirty = true;
    if (x == w.X.Target && y == w.Y.Target) End(c, w);
}

void ShowMusicPos(TQuarn& q, TZQSound& sound) {
    // The line is redrawn every frame while its section is current; the command never ends.
    q.Engine->RestoreBackground(0, 0, 200, 12);
    q.Engine->SetStatusText(":" + sound.PositionText());
}

void ShowTimer(TQuarn& q) {
    // The line is redrawn over the picture every frame: its area is restored first.
    q.Engine->RestoreBackground(0, 0, 200, 12);
    q.Engine->SetStatusText(std::to_string(q.Engine->Time()));
}

// Runs effect on the command's control when it is a T; other kinds are left alone.
template <class T, class F>
void On(TZQEffect& command, F effect) {
    if (auto* control = dynamic_cast<T*>(command.Control.get())) effect(*control);
}

}  // namespace

void StepEffect(TQuarn& quarn, TZQEffect& c) {
    TQuarn& q = quarn;
    switch (c.Code) {
        case kImageAlpha: On<TZQImage>(c, [&](TZQImage& i) { ImageAlpha(q, c, i); }); break;
        case kMoveImage: On<TZQImage>(c, [&](TZQImage& i) { MoveImage(q, c, i); }); break;
        case kMoveImageAlpha: On<TZQImage>(c, [&](TZQImage& i) { MoveImageAlpha(q, c, i); }); break;
        case kResizeImage: On<TZQImage>(c, [&](TZQImage& i) { ResizeImage(q, c, i, false); }); break;
        case kMoveResizeImage: On<TZQImage>(c, [&](TZQImage& i) { ResizeImage(q, c, i, true); }); break;
        case kMoveButton: On<TZQButton>(c, [&](TZQButton& b) { MoveButton(q, c, b); }); break;
        case kButtonAlpha: On<TZQButton>(c, [&](TZQButton& b) { ButtonAlpha(q, c, b); }); break;
        case kMoveText: On<TZQText>(c, [&](TZQText& t) { MoveText(q, c, t); }); break;
        case kMoveAnim: On<TZQAnim>(c, [&](TZQAnim& a) { MoveAnim(q, c, a); }); break;
        case kShowMusicPos: On<TZQSound>(c, [&](TZQSound& s) { ShowMusicPos(q, s); }); break;
        case kShowTimer: ShowTimer(q); break;
        default: break;
    }
}

}  // namespace quarn
