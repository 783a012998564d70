/*
 * Implements the display layer in system memory. InitDisplay chooses the pixel format and
 * allocates three buffers of RowBytes x Height each: the target, the background and the work
 * buffer. Frames are composed in the work buffer and patched from the background by
 * RestoreBackground, either at once or gathered by a RestoreBatch. PresentWorkBuffer then copies
 * the work buffer into the target, and Flip hands the target to the window. DrawTarget is the view
 * the pixel operations write through; InitDisplay and LockTarget point it at the target.
 * Unrecoverable errors go through DisplayFatal, which throws ProcessExit.
 */
#include "ddraw/DDraw.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "graphics/blend/Blend.h"
#include "media/picture/PictureLimits.h"
#include "graphics/blend/CpuFeatures.h"
#include "platform/Dialogs.h"
#include "platform/ProcessExit.h"
#include "platform/ResolvePath.h"
#include "platform/Window.h"

namespace quarn {

namespace {

// The sums are taken in 64 bits, so they cannot wrap: x = 2e9 with w = 2e9 gives 4e9, which is
// rejected.
bool Inside(const SurfaceView& target, int64_t x, int64_t y, int64_t w, int64_t h) {
    return x >= 0 && y >= 0 && x + w <= target.Width && y + h <= target.Height;
}

}  // namespace

// ---- the layer ----------------------------------------------------------------------------

TVTDDraw::TVTDDraw(Window* wnd, bool pageFlip, bool windowed, bool refuse16)
    : Windowed(windowed), PageFlip(pageFlip), wnd_(wnd), refuse16_(refuse16) {
    // Besides the flags, this turns vsync off on the window when there is one.
    SetWaitRetrace(false);
    HasMMX = Cpu().HasVectorUnit();
    InFrame = false;
}

// DrawTarget may point at other memory, such as an offscreen surface; it is reset only when it
// points into a buffer freed here.
TVTDDraw::~TVTDDraw() {
    // The buffers go with the layer; nothing may keep drawing into them.
    for (const auto* buffer : {&workBuffer_, &backgroundBuffer_, &targetBuffer_})
        if (!buffer->empty() && DrawTarget.Pixels >= buffer->data() &&
            DrawTarget.Pixels < buffer->data() + buffer->size())
            DrawTarget = SurfaceView{};
}

std::string DisplaySizeProblem(int32_t width, int32_t height) {
    if (PictureSizeAllowed(width, height)) return {};
    return "The display cannot be " + std::to_string(width) + " x " + std::to_string(height) + " pixels.";
}

bool TVTDDraw::InitDisplay(int32_t width, int32_t height, bool pageFlip, int32_t bitsPerPixel) {
    // Windowed mode never page flips, whatever the caller asks.
    if (Windowed) pageFlip = false;
    PageFlip = pageFlip;
    // The display offers 16 bits unless told to refuse them; then 15 is taken as before.
    if (bitsPerPixel == 16 && refuse16_) bitsPerPixel = 15;
    // DisplayFatal throws, so the lines below only ever see 15, 16, 24 or 32 bits.
    if (bitsPerPixel != 15 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32)
        DisplayFatal("SetDisplayMode: ", "The display does not offer " + std::to_string(bitsPerPixel) + " bits per pixel.");
    // A damaged engine line must not ask for gigabytes.
    if (const std::string problem = DisplaySizeProblem(width, height); !problem.empty())
        DisplayFatal("SetDisplayMode: ", problem);
    // With Ok cleared, the format and buffers stay as they were.
    if (!Ok) return false;

    Format = PixelFormat::FromBits(bitsPerPixel);
    Width = width;
    Height = height;
    BitsPerPixel = bitsPerPixel;
    BytesPerPixel = Format.BytesPerPixel;
    RowBytes = Width * BytesPerPixel;
    // Is555 is set only for exact 5-5-5 masks; 5-6-5, 24 and 32 bits leave it false.
    Is555 = Format.RedMask == 0x7C00 && Format.GreenMask == 0x03E0 && Format.BlueMask == 0x001F;

    // The product is taken in size_t, so 1920 x 4 bytes x 1080 rows cannot overflow int.
    const size_t bytes = static_cast<size_t>(RowBytes) * static_cast<size_t>(Height);
    auto describe = [&](std::vector<uint8_t>& buffer) {
        // Assign zero-fills the buffer and may reallocate on a second InitDisplay, so every view
        // is rebuilt from data() here.
        buffer.assign(bytes, 0);
        SurfaceView view;
        view.Width = Width;
        view.Height = Height;
        view.Pitch = RowBytes;
        view.Pixels = buffer.data();
        view.Format = Format;
        return view;
    };
    targetDesc_ = describe(targetBuffer_);
    DrawTarget = targetDesc_;
    BackgroundDesc = describe(backgroundBuffer_);
    WorkDesc = describe(workBuffer_);
    return true;
}

bool TVTDDraw::LockTarget() {
    if (targetDesc_.Pixels == nullptr) return false;
    DrawTarget = targetDesc_;
    return true;
}

// There is nothing to release; this only reports whether a target exists.
bool TVTDDraw::UnlockTarget() { return targetDesc_.Pixels != nullptr; }

void TVTDDraw::PresentWorkBuffer() {
    if (!LockTarget()) return;
    for (int32_t row = 0; row < Height; ++row)
        std::memcpy(DrawTarget.Row(row), WorkDesc.Row(row), static_cast<size_t>(RowBytes));
    UnlockTarget();
    // Only fullscreen without flipping shows here; the other modes wait for an explicit Flip.
    if (!Windowed && !PageFlip) ShowTargetIfVisible();
}

void TVTDDraw::Flip() {
    if (!wnd_ || !targetDesc_.Pixels) return;
    // Presents counts only pictures actually handed to the window, not skipped ones.
    if (skipUnchanged_ && shown_.Same(targetDesc_)) return;
    wnd_->Present(targetDesc_);
    if (skipUnchanged_) shown_.Keep(targetDesc_);
    ++Presents;
}

void TVTDDraw::SetSkipUnchanged(bool skip) {
    skipUnchanged_ = skip;
    // Turning skipping off forgets the kept picture, so re-enabling it cannot match a stale one.
    if (!skip) shown_.Forget();
}

void TVTDDraw::BlitToWindow() { Flip(); }

void TVTDDraw::ShowTargetIfVisible() {
    // With page flipping, the target is shown only at the next Flip.
    if (!PageFlip) Flip();
}

void TVTDDraw::SetWaitRetrace(bool value) {
    WaitRetrace = value;
    FlipFlags = value ? 1u : 9u;
    if (wnd_) wnd_->SetVsync(value);
}

// ---- pixel operations -----------------------------------------------------------------------

void TVTDDraw::RestoreBackground(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (WorkDesc.Pixels == nullptr) return;
    // Clipping example: x = -5 with width = 20 on a 640-wide screen gives X = 0 and W = 15.
    int64_t X = x, Y = y, W = width, H = height;
    if (X >= Width || X + W <= 0 || Y >= Height || Y + H <= 0) return;
    if (X < 0) W += X, X = 0;
    if (Y < 0) H += Y, Y = 0;
    W = std::min<int64_t>(W, Width - X);
    H = std::min<int64_t>(H, Height - Y);
    if (W <= 0 || H <= 0) return;
    const TRect r{int32_t(X), int32_t(Y), int32_t(X + W), int32_t(Y + H)};
    // Only the clipped rectangle is noted, so RestoreNoted never needs to clip.
    if (batching_)
        noted_.push_back(r);
    else
        RestoreRows(r.Left, r.Right, r.Top, r.Bottom);
}

void TVTDDraw::RestoreRows(int32_t left, int32_t right, int32_t top, int32_t bottom) const {
    const size_t bytes = static_cast<size_t>(right - left) * BytesPerPixel;
    // Whole rows of packed buffers are one block.
    if (bytes == size_t(WorkDesc.Pitch) && WorkDesc.Pitch == BackgroundDesc.Pitch) {
        // Example: 640 pixels at 2 bytes is 1280, equal to the pitch, so the band is one
        // contiguous block of 1280 x rows bytes.
        std::memcpy(WorkDesc.Row(top), BackgroundDesc.Row(top), bytes * size_t(bottom - top));
        return;
    }
    for (int32_t row = top; row < bottom; ++row)
        std::memcpy(WorkDesc.At(left, row), BackgroundDesc.At(left, row), bytes);
}

void TVTDDraw::RestoreNoted() {
    // Between two consecutive top or bottom edges the same rectangles cover every row: such a
    // band restores the merged spans of the rectangles that cover it.
    std::vector<int32_t> edges;
    edges.reserve(noted_.size() * 2);
    for (const TRect& r : noted_) edges.insert(edges.end(), {r.Top, r.Bottom});
    std::sort(edges.begin(), edges.end());
    // Duplicate edges are removed so that no band is empty.
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<std::pair<int32_t, int32_t>> spans;
    // Example: A on rows 0..10 and B on rows 5..20 give edges 0, 5, 10, 20, and bands 0-5 (A),
    // 5-10 (A and B) and 10-20 (B).
    for (size_t e = 0; e + 1 < edges.size(); ++e) {
        const int32_t top = edges[e], bottom = edges[e + 1];
        spans.clear();
        for (const TRect& r : noted_)
            if (r.Top <= top && r.Bottom >= bottom) spans.emplace_back(r.Left, r.Right);
        std::sort(spans.begin(), spans.end());
        for (size_t i = 0; i < spans.size();) {
            int32_t right = spans[i].second;
            size_t j = i + 1;
            // Spans are sorted by left edge; touching or overlapping spans merge, so [0,10),
            // [10,15) and [20,30) restore as [0,15) and [20,30).
            for (; j < spans.size() && spans[j].first <= right; ++j) right = std::max(right, spans[j].second);
            RestoreRows(spans[i].first, right, top, bottom);
            i = j;
        }
    }
    noted_.clear();
}

// Only the batch that found batching off becomes outer, so nested batches leave the flag alone.
RestoreBatch::RestoreBatch(TVTDDraw& draw) : draw_(draw), outer_(!draw.batching_) { draw_.batching_ = true; }

RestoreBatch::~RestoreBatch() {
    if (!outer_) return;  // a batch opened inside another closes with it
    draw_.batching_ = false;
    // The flag is cleared first, so restores requested after this go straight to the work buffer.
    draw_.RestoreNoted();
}

void TVTDDraw::FillTarget(uint32_t color) const {
    const SurfaceView& t = DrawTarget;
    if (t.Pixels == nullptr) return;
    switch (t.Format.BytesPerPixel) {
        case 2: {
            // Whole words over the packed block, ignoring the pitch; an odd last pixel stays.
            const size_t words = static_cast<size_t>(t.Width) * static_cast<size_t>(t.Height) / 2;
            uint8_t* p = t.Pixels;
            for (size_t i = 0; i < words; ++i, p += 4) std::memcpy(p, &color, 4);
            break;
        }
        default:
            // Other depths set each pixel through Set, one at a time.
            for (int y = 0; y < t.Height; ++y)
                for (int x = 0; x < t.Width; ++x) t.Set(x, y, color);
            break;
    }
}

void TVTDDraw::StretchImage(const uint8_t* pixels, int32_t x, int32_t y, int32_t srcWidth, int32_t srcHeight,
                            int32_t dstWidth, int32_t dstHeight) const {
    const SurfaceView& t = DrawTarget;
    if (t.Pixels == nullptr || pixels == nullptr || srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 ||
        dstHeight <= 0)
        return;
    const int bpp = t.Format.BytesPerPixel;
    // The source is packed, so its pitch is srcWidth x bytes per pixel.
    const int32_t srcPitch = srcWidth * bpp;
    const bool inside = Inside(t, x, y, dstWidth, dstHeight);
    if (dstWidth == srcWidth && dstHeight == srcHeight) {
        // An unscaled image is copied only when it fits entirely; otherwise nothing is drawn.
        if (!inside) return;
        for (int32_t row = 0; row < srcHeight; ++row)
            std::memcpy(t.At(x, y + row), pixels + int64_t(row) * srcPitch, static_cast<size_t>(srcPitch));
        return;
    }
    // A partly visible scaled image is drawn clipped only in the 16-bit word formats.
    if (!inside && bpp != 2) return;
    // StretchClipped does the stepping and clipping against the target.
    StretchClipped(t, pixels, srcPitch, x, y, srcWidth, srcHeight, dstWidth, dstHeight);
}

std::unique_ptr<TVTOffscreenSurface> TVTDDraw::CreateOffscreenSurface(int32_t width, int32_t height,
                                                                      int32_t /*bitsPerPixel*/,
                                                                      bool /*systemMemory*/) const {
    // DisplayFatal throws, so a non-positive size never reaches MakeOffscreenSurface.
    if (width <= 0 || height <= 0)
        DisplayFatal("Create Offscreen surface: ",
                     "Invalid size " + std::to_string(width) + " x " + std::to_string(height) + ".");
    return MakeOffscreenSurface(width, height, Format);
}

void TVTDDraw::StretchSurface(const SurfaceView& surface, const TRect& srcRect, const TRect& dstRect) const {
    // The destination is always the work buffer, never DrawTarget.
    StretchSurfaceInto(WorkDesc, surface, srcRect, dstRect);
}

void TVTDDraw::ConvertPicture(const SurfaceView& picture, uint8_t* pixels) const {
    // The display's BitsPerPixel selects the row conversion.
    quarn::ConvertPicture(picture, pixels, BitsPerPixel);
}

// ---- failures and the log -----------------------------------------------------------------

void DisplayFatal(const std::string& prefix, const std::string& platformText) {
    const std::string text = prefix + platformText;
    // The text reaches the debug output before the message box, then ProcessExit unwinds with code
    // 1.
    DebugOutput(text);
    FatalMessageBox("", text);
    throw ProcessExit(1, text);
}

}  // namespace quarn
