#pragma once
// The image control: a picture of the 2D engine with a position, an alpha, a drawing size and
// optional animation frames.
#include <cstdint>
#include <memory>
#include <string>

#include "ddraw/Sprite.h"
#include "script/ControlSpecs.h"
#include "script/EffectWork.h"
#include "script/Records.h"

namespace quarn {

class TQuarn;

class TZQImage final : public TZQControlObject {
public:
    // Loads the picture from the package, or from a file when no package is named.
    TZQImage(TQuarn& owner, TVTDDraw& draw, const ImageSpec& spec);

    bool Busy() const override { return Work.Busy; }
    void ReleaseBusy() override { Work.Busy = false; }
    void Erase() override;
    void Paint() override;

    // SETIMAGEPOS (withPosition) and SHOWIMAGE: position, visibility and an optional alpha.
    void Show(std::string params, bool withPosition);
    // SETIMAGEANIM: frame size, interval, stop at end, ping-pong.
    void SetAnim(std::string params);
    // The picture is divided into animation frames.
    bool Animated() const { return Sprite2D->FrameRows > 0; }

    // Setters of the effects; each returns whether the value changed. A blended alpha has bit 1
    // cleared, as every alpha the effects step through is.
    bool MoveTo(int32_t x, int32_t y);
    bool ResizeTo(int32_t width, int32_t height);
    bool SetAlpha(int32_t alpha);
    bool StepAlpha(int32_t alpha);

    // What the effects read, whichever engine draws the picture.
    int32_t X() const { return Sprite2D->X; }
    int32_t Y() const { return Sprite2D->Y; }
    int32_t Alpha() const { return Sprite2D->Alpha; }
    bool Visible() const { return Sprite2D->Visible; }
    // The 2D engine's picture.
    TVTSprite& Sprite() const { return *Sprite2D; }

    bool Transparent;
    bool Drawn = false;
    bool MustClear;
    std::string ImageName;
    int32_t LastX = 0, LastY = 0, LastWidth = 0, LastHeight = 0;
    // The size at which the picture is drawn.
    int32_t Width = 0, Height = 0;
    TZQEffectWork Work;
    TQuarn& Owner;
    std::unique_ptr<TVTSprite> Sprite2D;
};

}  // namespace quarn
