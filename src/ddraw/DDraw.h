#pragma once
// The lowest layer of the 2D engine: the display format, the work and background buffers in
// system memory, the surface the finished frame is copied into, and the pixel operations that
// every 2D drawing goes through. Display output is the platform window's Present.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ddraw/DrawTarget.h"
#include "platform/VTObject.h"
#include "graphics/OffscreenSurface.h"
#include "graphics/PixelFormat.h"
#include "graphics/ShownPicture.h"
#include "graphics/Rect.h"
#include "graphics/RowConverters.h"
#include "graphics/Stretch.h"
#include "platform/Log.h"

namespace quarn {

class Window;

// Text styles of the canvas font (a set of flags).
enum FontStyleFlags : uint32_t {
    FontStyleBold = 1,
    FontStyleItalic = 2,
};

class TVTDDraw : public TVTObject {
public:
    // Wnd is the window the layer draws for (not owned; may be null, then nothing is shown).
    // Refuse16 makes the display refuse 16 bits so that the 5-5-5 fallback is taken (--bits 15).
    TVTDDraw(Window* wnd, bool pageFlip, bool windowed, bool refuse16 = false);
    ~TVTDDraw() override;
    TVTDDraw(const TVTDDraw&) = delete;
    TVTDDraw& operator=(const TVTDDraw&) = delete;

    // Sets the format (16 refused falls back to 15), makes the target surface and both buffers,
    // and selects the target into DrawTarget. False when Ok has been cleared.
    bool InitDisplay(int32_t width, int32_t height, bool pageFlip, int32_t bitsPerPixel);

    // Selects the target surface into DrawTarget (the display's memory is always accessible).
    bool LockTarget();
    bool UnlockTarget();
    // Copies the whole work buffer into the target surface; when the target is the visible
    // surface (fullscreen without flipping) it is shown at once.
    void PresentWorkBuffer();
    // Shows the target surface: the page flip of fullscreen flipping and the blit of windowed mode.
    // While unchanged pictures are skipped, a target equal to the picture shown is not shown again.
    void Flip();
    // Played (paced) frames skip presenting a picture the window shows already.
    void SetSkipUnchanged(bool skip);
    // The window was shown another picture (a message box): the next one is shown whatever it holds.
    void ForgetShown() { shown_.Forget(); }
    void BlitToWindow();
    // Shows the target as it is now when it is the visible surface (after text written onto it).
    void ShowTargetIfVisible();
    void SetWaitRetrace(bool value);

    // Copies a rectangle of the background buffer into the work buffer, clipped to the screen.
    // While a RestoreBatch is open the rectangle is only noted, and restored when the batch closes.
    void RestoreBackground(int32_t x, int32_t y, int32_t width, int32_t height);
    // Fills the buffer selected in DrawTarget (15/16 bits: the colour in both halves of the word).
    void FillTarget(uint32_t color) const;
    // Draws a packed block of srcWidth x srcHeight pixels into DrawTarget at (x, y), scaled to
    // dstWidth x dstHeight by 16.16 nearest-neighbour stepping, without colour key.
    void StretchImage(const uint8_t* pixels, int32_t x, int32_t y, int32_t srcWidth, int32_t srcHeight,
                      int32_t dstWidth, int32_t dstHeight) const;
    // An off-screen surface of the display's format (bitsPerPixel is not used, as it never was).
    std::unique_ptr<TVTOffscreenSurface> CreateOffscreenSurface(int32_t width, int32_t height, int32_t bitsPerPixel,
                                                                bool systemMemory) const;
    // Draws a surface's srcRect scaled into dstRect of the work buffer (15/16 bits); nothing is
    // written outside the work buffer.
    void StretchSurface(const SurfaceView& surface, const TRect& srcRect, const TRect& dstRect) const;
    // Converts every row of a 24-bit blue-green-red picture into packed rows of the display
    // format (row stride = picture width x BytesPerPixel).
    void ConvertPicture(const SurfaceView& picture, uint8_t* pixels) const;

    // The target surface: what PresentWorkBuffer copies into and what the window shows.
    const SurfaceView& TargetDesc() const { return targetDesc_; }
    Window* Wnd() const { return wnd_; }

    bool Windowed;
    bool PageFlip;
    bool WaitRetrace = false;
    uint32_t FlipFlags = 9;

    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BitsPerPixel = 16;
    int32_t BytesPerPixel = 2;
    int32_t RowBytes = 0;
    PixelFormat Format = PixelFormat::Rgb565();
    bool Is555 = false;
    // A vector unit for the wide blending paths; tests may force it either way.
    bool HasMMX = false;

    SurfaceView WorkDesc;
    SurfaceView BackgroundDesc;
    bool InFrame = false;
    uint32_t FrameClock = 0;
    // Pictures handed to the window so far.
    uint32_t Presents = 0;

    // Canvas text settings for the engine's DrawText.
    int32_t FontSize = 8;
    uint32_t FontStyle = 0;
    int32_t FontPixelsPerInch = 96;

private:
    friend class RestoreBatch;
    // Restores the union of the noted rectangles, each pixel once, and forgets them.
    void RestoreNoted();
    void RestoreRows(int32_t left, int32_t right, int32_t top, int32_t bottom) const;

    Window* wnd_;
    bool refuse16_;
    bool batching_ = false;
    std::vector<TRect> noted_;
    std::vector<uint8_t> workBuffer_;
    std::vector<uint8_t> backgroundBuffer_;
    std::vector<uint8_t> targetBuffer_;
    SurfaceView targetDesc_;
    bool skipUnchanged_ = false;
    ShownPicture shown_;
};

// Why a display of width x height pixels cannot be opened ("The display cannot be ..."); empty
// when it can. No display is larger than the largest picture.
std::string DisplaySizeProblem(int32_t width, int32_t height);

// Ends the process after a display failure the system cannot go on from: the step's prefix and
// the platform's text in a message box with an empty caption, then ProcessExit with code 1.
[[noreturn]] void DisplayFatal(const std::string& prefix, const std::string& platformText);

// The restores of an erase pass, gathered while the batch is open and done when it closes: the
// union of the rectangles, each pixel once. Erased rectangles overlap (a text on its pane, a
// button on a picture) and the erase pass only restores, so the work buffer ends the same.
class RestoreBatch {
public:
    explicit RestoreBatch(TVTDDraw& draw);
    ~RestoreBatch();
    RestoreBatch(const RestoreBatch&) = delete;
    RestoreBatch& operator=(const RestoreBatch&) = delete;

private:
    TVTDDraw& draw_;
    bool outer_;
};

}  // namespace quarn
