#include "script/controls/Image.h"

#include "script/Params.h"
#include "script/Quarn.h"

namespace quarn {

TZQImage::TZQImage(TQuarn& owner, TVTDDraw& draw, const ImageSpec& spec)
    : Transparent(spec.Transparent),
      MustClear(spec.MustClear),
      ImageName(spec.Image),
      Owner(owner),
      Sprite2D(std::make_unique<TVTSprite>(&draw)) {
    if (!spec.Package.empty())
        Sprite2D->LoadFromPackage(spec.Package, spec.Image, true);
    else
        Sprite2D->LoadFromFile(spec.Image);
    Sprite2D->Alpha = 255;
    Sprite2D->X = spec.X;
    Sprite2D->Y = spec.Y;
    Sprite2D->Visible = spec.Visible;
    Width = Sprite2D->Width;
    Height = Sprite2D->Height;
}

TZQImage::TZQImage(TQuarn& owner, TZRD3D& d3d, const ImageSpec& spec, bool lowVideoMemory)
    : Transparent(spec.Transparent),
      MustClear(spec.MustClear),
      ImageName(spec.Image),
      Owner(owner),
      Sprite3D(std::make_unique<TZRSprite>(d3d)) {
    if (spec.Package.empty() && !lowVideoMemory) LoadTexture();
    Sprite3D->SetAlpha(255);
    Sprite3D->SetX(spec.X);
    Sprite3D->SetY(spec.Y);
    Sprite3D->Visible = spec.Visible;
}

void TZQImage::LoadTexture() {
    // This engine reads no packages: the texture always comes from the file.
    Sprite3D->LoadFromFile(ImageName, Transparent ? kOpaqueBlackKey : 0);
    Width = Sprite3D->ImageWidth;
    Height = Sprite3D->ImageHeight;
    TextureLoaded = true;
}

void TZQImage::EnsureTexture() {
    if (Sprite3D && !TextureLoaded) LoadTexture();
}

void TZQImage::Show(std::string params, bool withPosition) {
    EnsureTexture();
    if (withPosition) {
        const int32_t x = Owner.RunInt(params);
        const int32_t y = Owner.RunInt(params);
        MoveTo(x, y);
    }
    const bool visible = RunFlag(params);
    if (Sprite3D)
        Sprite3D->Visible = visible;
    else
        Sprite2D->Visible = visible;
    // An empty alpha keeps the alpha; one that does not convert is opaque.
    const std::string alpha = RunParam(params);
    if (!alpha.empty()) SetAlpha(ParseScriptInt(alpha).value_or(255));
}

void TZQImage::SetAnim(std::string params) {
    const int32_t frameWidth = Owner.RunInt(params);
    const int32_t frameHeight = Owner.RunInt(params);
    const int32_t interval = Owner.RunInt(params);
    const bool stopAtEnd = RunFlag(params);
    const bool pingPong = RunFlag(params);
    if (!Sprite2D) return;
    Sprite2D->SetFrames(frameWidth, frameHeight, interval, true);
    Sprite2D->StopAtEnd = stopAtEnd;
    Sprite2D->PingPong = pingPong;
    Width = Sprite2D->Width;
    Height = Sprite2D->Height;
}

bool TZQImage::MoveTo(int32_t x, int32_t y) {
    if (x == X() && y == Y()) return false;
    if (Sprite3D) {
        Sprite3D->SetX(x);
        Sprite3D->SetY(y);
    } else {
        Sprite2D->X = x;
        Sprite2D->Y = y;
    }
    return true;
}

bool TZQImage::ResizeTo(int32_t width, int32_t height) {
    if (width == Width && height == Height) return false;
    Width = width;
    Height = height;
    return true;
}

bool TZQImage::SetAlpha(int32_t alpha) {
    if (Sprite3D) {
        // The sprite holds its alpha to 0..255.
        const int32_t before = Sprite3D->Alpha;
        Sprite3D->SetAlpha(alpha);
        return Sprite3D->Alpha != before;
    }
    if (alpha == Sprite2D->Alpha) return false;
    Sprite2D->Alpha = alpha;
    return true;
}

bool TZQImage::StepAlpha(int32_t alpha) {
    // The bit-1 rule belongs to the 2D engine's blending; the accelerated engine takes every alpha.
    if (Sprite3D) return SetAlpha(alpha);
    if (alpha == Sprite2D->Alpha) return false;
    // Only blended alphas (1 to 254) lose bit 1: a negative alpha masked the same way would
    // become a visible one.
    Sprite2D->Alpha = alpha > 0 && alpha < 255 ? (alpha & 253) : alpha;
    return true;
}

void TZQImage::Paint3D() {
    TZRSprite& s = *Sprite3D;
    if (!s.Visible) return;
    EnsureTexture();
    LastX = s.X;
    LastY = s.Y;
    LastWidth = Width;
    LastHeight = Height;
    // Width and height compared each on its own: a picture turned on its side is not its own size.
    if (s.ImageWidth == Width && s.ImageHeight == Height)
        s.Draw();
    else
        s.DrawScaled(Width, Height);
    Drawn = true;
}

void TZQImage::Paint() {
    if (Sprite3D) return Paint3D();
    TVTSprite& s = *Sprite2D;
    if (!s.Visible) return;
    LastX = s.X;
    LastY = s.Y;
    LastWidth = Width;
    LastHeight = Height;
    const bool scaled = s.Width != Width || s.Height != Height;
    const bool framed = s.FrameRows != 0;
    if (Transparent) {
        if (scaled) s.DrawScaled(Width, Height);
        else if (framed) s.DrawFrame();
        else s.DrawSprite();
    } else {
        if (scaled) s.PutScaled(Width, Height);
        else if (framed) s.PutFrame();
        else s.PutSprite();
    }
    Drawn = true;
}

void TZQImage::Erase() {
    // The accelerated engine clears and redraws the whole frame: nothing is erased.
    if (!MustClear || Sprite3D) return;
    const TVTSprite& s = *Sprite2D;
    if (Drawn) {
        s.Draw->RestoreBackground(LastX, LastY, LastWidth, LastHeight);
        Drawn = false;
        return;
    }
    if (!s.Visible) return;
    const bool blended = s.Alpha >= 1 && s.Alpha <= 254;
    const bool changed = s.X != LastX || s.Y != LastY || Width != LastWidth || Height != LastHeight;
    if (blended || changed) s.Draw->RestoreBackground(LastX, LastY, LastWidth, LastHeight);
}

}  // namespace quarn
