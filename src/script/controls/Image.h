#pragma once
// The image control: a picture with a position, an alpha, a drawing size and, under the 2D
// engine, optional animation frames. Under the 2D engine it is a TVTSprite; under the accelerated
// engine a TZRSprite, whose texture may be loaded on first use.
#include <cstdint>
#include <memory>
#include <string>

#include "d3d/Sprite.h"
#include "ddraw/Sprite.h"
#include "script/ControlSpecs.h"
#include "script/EffectWork.h"
#include "script/Records.h"

namespace quarn {

class TQuarn;

class TZQImage final : public TZQControlObject {
public:
    // 2D engine: loads the picture from the package, or from a file when no package is named.
    TZQImage(TQuarn& owner, TVTDDraw& draw, const ImageSpec& spec);
    // Accelerated engine: the texture comes from the file; it is loaded now unless a package is
    // named or lowVideoMemory is set, else before the image is first used.
    TZQImage(TQuarn& owner, TZRD3D& d3d, const ImageSpec& spec, bool lowVideoMemory);

    bool Busy() const override { return Work.Busy; }
    void ReleaseBusy() override { Work.Busy = false; }
    void Erase() override;
    void Paint() override;

    // SETIMAGEPOS (withPosition) and SHOWIMAGE: position, visibility and an optional alpha.
    void Show(std::string params, bool withPosition);
    // SETIMAGEANIM: frame size, interval, stop at end, ping-pong. Read under both engines; only
    // the 2D engine animates.
    void SetAnim(std::string params);
    // The picture is divided into animation frames.
    bool Animated() const { return Sprite2D && Sprite2D->FrameRows > 0; }
    // Accelerated engine: loads the texture unless it has been loaded (every use of the image
    // calls it first).
    void EnsureTexture();

    // Setters of the effects; each returns whether the value changed. Under the 2D engine a
    // blended alpha has bit 1 cleared, as every alpha the effects step through is.
    bool MoveTo(int32_t x, int32_t y);
    bool ResizeTo(int32_t width, int32_t height);
    bool SetAlpha(int32_t alpha);
    bool StepAlpha(int32_t alpha);

    // What the effects read, whichever engine draws the picture.
    int32_t X() const { return Sprite3D ? Sprite3D->X : Sprite2D->X; }
    int32_t Y() const { return Sprite3D ? Sprite3D->Y : Sprite2D->Y; }
    int32_t Alpha() const { return Sprite3D ? Sprite3D->Alpha : Sprite2D->Alpha; }
    bool Visible() const { return Sprite3D ? Sprite3D->Visible : Sprite2D->Visible; }
    // The 2D engine's picture.
    TVTSprite& Sprite() const { return *Sprite2D; }

    bool Transparent;
    bool Drawn = false;
    bool MustClear;
    bool TextureLoaded = false;
    std::string ImageName;
    int32_t LastX = 0, LastY = 0, LastWidth = 0, LastHeight = 0;
    // The size at which the picture is drawn.
    int32_t Width = 0, Height = 0;
    TZQEffectWork Work;
    TQuarn& Owner;
    std::unique_ptr<TVTSprite> Sprite2D;
    std::unique_ptr<TZRSprite> Sprite3D;

private:
    void LoadTexture();
    void Paint3D();
};

}  // namespace quarn
