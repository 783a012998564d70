#include "ddraw/DDraw.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "ddraw/Blend.h"
#include "media/PictureLimits.h"
#include "platform/CpuFeatures.h"
#include "platform/Dialogs.h"
#include "platform/ProcessExit.h"
#include "platform/ResolvePath.h"
#include "platform/Window.h"

namespace quarn {

namespace {

bool Inside(const SurfaceView& target, int64_t x, int64_t y, int64_t w, int64_t h) {
    return x >= 0 && y >= 0 && x + w <= target.Width && y + h <= target.Height;
}

}  // namespace

// ---- the layer ----------------------------------------------------------------------------

TVTDDraw::TVTDDraw(Window* wnd, bool pageFlip, bool windowed, bool refuse16)
    : Windowed(windowed), PageFlip(pageFlip), wnd_(wnd), refuse16_(refuse16) {
    SetWaitRetrace(false);
    HasMMX = Cpu().HasVectorUnit();
    InFrame = false;
}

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
    if (Windowed) pageFlip = false;
    PageFlip = pageFlip;
    // The display offers 16 bits unless told to refuse them; then 15 is taken as before.
    if (bitsPerPixel == 16 && refuse16_) bitsPerPixel = 15;
    if (bitsPerPixel != 15 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32)
        DisplayFatal("SetDisplayMode: ", "The display does not offer " + std::to_string(bitsPerPixel) + " bits per pixel.");
    // A damaged engine line must not ask for gigabytes.
    if (const std::string problem = DisplaySizeProblem(width, height); !problem.empty())
        DisplayFatal("SetDisplayMode: ", problem);
    if (!Ok) return false;

    Format = PixelFormat::FromBits(bitsPerPixel);
    Width = width;
    Height = height;
    BitsPerPixel = bitsPerPixel;
    BytesPerPixel = Format.BytesPerPixel;
    RowBytes = Width * BytesPerPixel;
    Is555 = Format.RedMask == 0x7C00 && Format.GreenMask == 0x03E0 && Format.BlueMask == 0x001F;

    const size_t bytes = static_cast<size_t>(RowBytes) * static_cast<size_t>(Height);
    auto describe = [&](std::vector<uint8_t>& buffer) {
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

bool TVTDDraw::UnlockTarget() { return targetDesc_.Pixels != nullptr; }

void TVTDDraw::PresentWorkBuffer() {
    if (!LockTarget()) return;
    for (int32_t row = 0; row < Height; ++row)
        std::memcpy(DrawTarget.Row(row), WorkDesc.Row(row), static_cast<size_t>(RowBytes));
    UnlockTarget();
    if (!Windowed && !PageFlip) ShowTargetIfVisible();
}

void TVTDDraw::Flip() {
    if (wnd_ && targetDesc_.Pixels) wnd_->Present(targetDesc_);
}

void TVTDDraw::BlitToWindow() { Flip(); }

void TVTDDraw::ShowTargetIfVisible() {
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
    int64_t X = x, Y = y, W = width, H = height;
    if (X >= Width || X + W <= 0 || Y >= Height || Y + H <= 0) return;
    if (X < 0) W += X, X = 0;
    if (Y < 0) H += Y, Y = 0;
    W = std::min<int64_t>(W, Width - X);
    H = std::min<int64_t>(H, Height - Y);
    if (W <= 0 || H <= 0) return;
    const TRect r{int32_t(X), int32_t(Y), int32_t(X + W), int32_t(Y + H)};
    if (batching_)
        noted_.push_back(r);
    else
        RestoreRows(r.Left, r.Right, r.Top, r.Bottom);
}

void TVTDDraw::RestoreRows(int32_t left, int32_t right, int32_t top, int32_t bottom) const {
    const size_t bytes = static_cast<size_t>(right - left) * BytesPerPixel;
    // Whole rows of packed buffers are one block.
    if (bytes == size_t(WorkDesc.Pitch) && WorkDesc.Pitch == BackgroundDesc.Pitch) {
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
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<std::pair<int32_t, int32_t>> spans;
    for (size_t e = 0; e + 1 < edges.size(); ++e) {
        const int32_t top = edges[e], bottom = edges[e + 1];
        spans.clear();
        for (const TRect& r : noted_)
            if (r.Top <= top && r.Bottom >= bottom) spans.emplace_back(r.Left, r.Right);
        std::sort(spans.begin(), spans.end());
        for (size_t i = 0; i < spans.size();) {
            int32_t right = spans[i].second;
            size_t j = i + 1;
            for (; j < spans.size() && spans[j].first <= right; ++j) right = std::max(right, spans[j].second);
            RestoreRows(spans[i].first, right, top, bottom);
            i = j;
        }
    }
    noted_.clear();
}

RestoreBatch::RestoreBatch(TVTDDraw& draw) : draw_(draw), outer_(!draw.batching_) { draw_.batching_ = true; }

RestoreBatch::~RestoreBatch() {
    if (!outer_) return;  // a batch opened inside another closes with it
    draw_.batching_ = false;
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
            for (int y = 0; y < t.Height; ++y)
                for (int x = 0; x < t.Width; ++x) t.Set(x, y, color);
            break;
    }
}

void StretchClipped(const SurfaceView& target, const uint8_t* pixels, int32_t srcPitch, int32_t x, int32_t y,
                    int32_t srcWidth, int32_t srcHeight, int32_t dstWidth, int32_t dstHeight, StretchKey key) {
    if (target.Pixels == nullptr || pixels == nullptr || srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 ||
        dstHeight <= 0)
        return;
    const int64_t stepX = (int64_t(srcWidth) * 65536) / dstWidth;
    const int64_t stepY = (int64_t(srcHeight) * 65536) / dstHeight;
    // Destination columns and rows that fall inside the target.
    const int64_t firstCol = std::max<int64_t>(0, -int64_t(x));
    const int64_t endCol = std::min<int64_t>(dstWidth, int64_t(target.Width) - x);
    const int64_t firstRow = std::max<int64_t>(0, -int64_t(y));
    const int64_t endRow = std::min<int64_t>(dstHeight, int64_t(target.Height) - y);
    if (firstCol >= endCol || firstRow >= endRow) return;

    const int bpp = target.Format.BytesPerPixel;
    const int count = int(endCol - firstCol);
    const size_t rowBytes = size_t(count) * size_t(bpp);
    // Destination column i takes source column floor(i * stepX / 65536), the same for every row:
    // the table is made once per draw (an unscaled width needs none).
    std::vector<int32_t> columns;
    if (stepX != 65536) {
        columns.resize(size_t(count));
        int64_t at = firstCol * stepX;
        for (int32_t& column : columns) column = int32_t(at >> 16), at += stepX;
    }
    const blend::SampleFn sample = blend::SampleFor(bpp);
    // A keyed draw samples each source row once into a row of its own and key-copies it.
    std::vector<uint8_t> sampled(key == StretchKey::Keyed && !columns.empty() ? rowBytes : 0);
    for (int64_t r = firstRow; r < endRow;) {
        const int64_t sourceRow = (r * stepY) >> 16;
        // Enlarged rows repeat the one before: the run of rows that show this source row.
        int64_t end = r + 1;
        while (end < endRow && ((end * stepY) >> 16) == sourceRow) ++end;
        const uint8_t* src = pixels + sourceRow * int64_t(srcPitch);
        uint8_t* dst = target.At(int(x + firstCol), int(y + r));
        const int rows = int(end - r);
        if (key == StretchKey::Keyed) {
            const uint8_t* row = src + firstCol * bpp;
            if (!columns.empty()) {
                sample(sampled.data(), src, srcWidth, columns.data(), count);
                row = sampled.data();
            }
            blend::KeyCopy({dst, target.Pitch, row, 0, count, rows}, bpp);
        } else {
            if (columns.empty())
                std::memcpy(dst, src + firstCol * bpp, rowBytes);
            else
                sample(dst, src, srcWidth, columns.data(), count);
            for (int i = 1; i < rows; ++i) std::memcpy(dst + ptrdiff_t(i) * target.Pitch, dst, rowBytes);
        }
        r = end;
    }
}

void TVTDDraw::StretchImage(const uint8_t* pixels, int32_t x, int32_t y, int32_t srcWidth, int32_t srcHeight,
                            int32_t dstWidth, int32_t dstHeight) const {
    const SurfaceView& t = DrawTarget;
    if (t.Pixels == nullptr || pixels == nullptr || srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 ||
        dstHeight <= 0)
        return;
    const int bpp = t.Format.BytesPerPixel;
    const int32_t srcPitch = srcWidth * bpp;
    const bool inside = Inside(t, x, y, dstWidth, dstHeight);
    if (dstWidth == srcWidth && dstHeight == srcHeight) {
        if (!inside) return;
        for (int32_t row = 0; row < srcHeight; ++row)
            std::memcpy(t.At(x, y + row), pixels + int64_t(row) * srcPitch, static_cast<size_t>(srcPitch));
        return;
    }
    // A partly visible scaled image is drawn clipped only in the 16-bit word formats.
    if (!inside && bpp != 2) return;
    StretchClipped(t, pixels, srcPitch, x, y, srcWidth, srcHeight, dstWidth, dstHeight);
}

std::unique_ptr<TVTOffscreenSurface> TVTDDraw::CreateOffscreenSurface(int32_t width, int32_t height,
                                                                      int32_t /*bitsPerPixel*/,
                                                                      bool /*systemMemory*/) const {
    if (width <= 0 || height <= 0)
        DisplayFatal("Create Offscreen surface: ",
                     "Invalid size " + std::to_string(width) + " x " + std::to_string(height) + ".");
    auto surface = std::make_unique<TVTOffscreenSurface>();
    surface->Pixels.assign(static_cast<size_t>(width) * height * BytesPerPixel, 0);
    surface->Desc.Width = width;
    surface->Desc.Height = height;
    surface->Desc.Pitch = width * BytesPerPixel;
    surface->Desc.Pixels = surface->Pixels.data();
    surface->Desc.Format = Format;
    return surface;
}

void TVTDDraw::StretchSurface(const SurfaceView& surface, const TRect& srcRect, const TRect& dstRect) const {
    StretchSurfaceInto(WorkDesc, surface, srcRect, dstRect);
}

void StretchSurfaceInto(const SurfaceView& target, const SurfaceView& surface, const TRect& srcRect,
                        const TRect& dstRect) {
    if (target.Format.BytesPerPixel != 2 || surface.Pixels == nullptr) return;
    // The source rectangle must lie in the surface: nothing is read outside it.
    if (srcRect.Left < 0 || srcRect.Top < 0 || srcRect.Right > surface.Width || srcRect.Bottom > surface.Height)
        return;
    StretchClipped(target, surface.At(srcRect.Left, srcRect.Top), surface.Pitch, dstRect.Left, dstRect.Top,
                   srcRect.Width(), srcRect.Height(), dstRect.Width(), dstRect.Height());
}

void TVTDDraw::ConvertPicture(const SurfaceView& picture, uint8_t* pixels) const {
    quarn::ConvertPicture(picture, pixels, BitsPerPixel);
}

// ---- failures and the log -----------------------------------------------------------------

void DisplayFatal(const std::string& prefix, const std::string& platformText) {
    const std::string text = prefix + platformText;
    DebugOutput(text);
    MessageBox("", text);
    throw ProcessExit(1, text);
}

// ---- conversions ----------------------------------------------------------------------------

void Convert565To555(uint8_t* pixels, size_t byteCount) {
    for (size_t i = 0; i + 1 < byteCount; i += 2) {
        const uint32_t p = PixelFormat::Load(pixels + i, 2);
        PixelFormat::Store(pixels + i, 2, (((p >> 6) << 5) & 0x7FFF) | (p & 0x1F));
    }
}

// The row converters are plain loops over indexed bytes, which the compiler vectorises; on x86-64 an
// AVX2 copy is built beside the baseline one and chosen at start-up (both give the same integers).
// Video frames go through them every frame.
#if defined(__x86_64__) && defined(__GNUC__)
#define QUARN_ROW_CONVERTER __attribute__((target_clones("avx2", "default")))
#else
#define QUARN_ROW_CONVERTER
#endif

QUARN_ROW_CONVERTER void RowBgrTo555(int32_t width, int32_t row, uint8_t* dest, const uint8_t* src) {
    uint8_t* d = dest + int64_t(row) * width * 2;
    for (int32_t i = 0; i < width; ++i) {
        const uint32_t b = src[3 * i], g = src[3 * i + 1], r = src[3 * i + 2];
        const uint32_t v = ((g >> 3) << 5) | (b >> 3) | ((r >> 3) << 10);
        d[2 * i] = uint8_t(v);
        d[2 * i + 1] = uint8_t(v >> 8);
    }
}

QUARN_ROW_CONVERTER void RowBgrTo565(int32_t width, int32_t row, uint8_t* dest, const uint8_t* src) {
    uint8_t* d = dest + int64_t(row) * width * 2;
    for (int32_t i = 0; i < width; ++i) {
        const uint32_t b = src[3 * i], g = src[3 * i + 1], r = src[3 * i + 2];
        const uint32_t v = ((g >> 2) << 5) | (b >> 3) | ((r >> 3) << 11);
        d[2 * i] = uint8_t(v);
        d[2 * i + 1] = uint8_t(v >> 8);
    }
}

void RowBgrTo24(int32_t width, int32_t row, uint8_t* dest, const uint8_t* src) {
    std::memcpy(dest + int64_t(row) * width * 3, src, static_cast<size_t>(width) * 3);
}

QUARN_ROW_CONVERTER void RowBgrTo32(int32_t width, int32_t row, uint8_t* dest, const uint8_t* src) {
    uint8_t* d = dest + int64_t(row) * width * 4;
    for (int32_t i = 0; i < width; ++i) {
        d[4 * i] = src[3 * i];
        d[4 * i + 1] = src[3 * i + 1];
        d[4 * i + 2] = src[3 * i + 2];
        d[4 * i + 3] = 0;
    }
}

void Row565ToBgr(int32_t width, int32_t row, const uint8_t* src, uint8_t* dest) {
    const uint8_t* s = src + int64_t(row) * width * 2;
    for (int32_t i = 0; i < width; ++i, s += 2, dest += 3) {
        const uint32_t p = PixelFormat::Load(s, 2);
        dest[0] = uint8_t(p << 3);
        dest[1] = uint8_t((p >> 3) & 0xFC);
        dest[2] = uint8_t((p >> 8) & 0xF8);
    }
}

void RowToBgr(const PixelFormat& format, int32_t width, int32_t row, const uint8_t* src, uint8_t* dest) {
    if (format.BitsPerPixel == 16) return Row565ToBgr(width, row, src, dest);
    const int bpp = format.BytesPerPixel;
    const uint8_t* s = src + int64_t(row) * width * bpp;
    for (int32_t i = 0; i < width; ++i, s += bpp, dest += 3) format.ToRgb(format.Load(s), dest[2], dest[1], dest[0]);
}

void ConvertPicture(const SurfaceView& picture, uint8_t* pixels, int32_t bitsPerPixel) {
    using RowConverter = void (*)(int32_t, int32_t, uint8_t*, const uint8_t*);
    RowConverter convert = nullptr;
    switch (bitsPerPixel) {
        case 15: convert = RowBgrTo555; break;
        case 16: convert = RowBgrTo565; break;
        case 24: convert = RowBgrTo24; break;
        case 32: convert = RowBgrTo32; break;
        default: return;
    }
    for (int32_t row = 0; row < picture.Height; ++row) convert(picture.Width, row, pixels, picture.Row(row));
}

void CopyDwords(size_t byteCount, void* dest, const void* src) { std::memcpy(dest, src, byteCount & ~size_t(3)); }

}  // namespace quarn
