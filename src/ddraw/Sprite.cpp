/*
 * Loads a picture from a loose file or a package entry into a buffer in the display's pixel
 * format, optionally cuts it into animation frames, and copies or blends it into DrawTarget.
 * Loading runs LoadFromFile or LoadFromPackage, then LoadRaw, LoadPicture or LoadEntry, then
 * TakeRaw or TakePicture, which fill ownPixels_ and point pixels_ at it. SplitFrames then moves
 * those pixels into frames_ and leaves pixels_ null until SelectFrame points it at one frame.
 * Every draw reads pixels_, so a split sheet draws nothing until a frame has been selected.
 * TVTSprites owns its sprites and hands one back on Remove.
 */
#include "ddraw/Sprite.h"

#include <algorithm>
#include <cstring>

#include "graphics/blend/Blend.h"
#include "platform/ReadOnlyFile.h"
#include "media/picture/Picture.h"
#include "media/package/Resource.h"
#include "platform/Dialogs.h"
#include "platform/ResolvePath.h"
#include "platform/Cp1250.h"

namespace quarn {
namespace {

const char kLoadError[] = "[VT Sprite] Load error! File: ";

// Pictures larger than this are refused rather than allocated (a damaged header).
constexpr int64_t kMaxPixelBytes = int64_t(1) << 30;

// Intersects the sprite with the inclusive clip rectangle and the target in 64-bit, so x + w
// cannot overflow. Example: x = -3, w = 10, clip 0..639 gives left 0, right 6, so 7 pixels are
// drawn, starting at picture column 3.
bool VisiblePart(int64_t x, int64_t y, int64_t w, int64_t h, int64_t clipLeft, int64_t clipTop,
                 int64_t clipRight, int64_t clipBottom, const SurfaceView& target, TVTSprite::Span& v) {
    const int64_t left = std::max({x, clipLeft, int64_t(0)});
    const int64_t top = std::max({y, clipTop, int64_t(0)});
    const int64_t right = std::min({x + w - 1, clipRight, int64_t(target.Width) - 1});
    const int64_t bottom = std::min({y + h - 1, clipBottom, int64_t(target.Height) - 1});
    if (left > right || top > bottom) return false;
    v = {int32_t(left), int32_t(top), int32_t(left - x), int32_t(top - y), int32_t(right - left + 1),
         int32_t(bottom - top + 1)};
    return true;
}

// Positions this far out cannot show anything, and arithmetic on them could overflow.
bool FarAway(int32_t x, int32_t y) {
    constexpr int32_t kLimit = 1 << 30;
    return x <= -kLimit || x >= kLimit || y <= -kLimit || y >= kLimit;
}

}  // namespace

// Right and bottom arrive exclusive and are stored inclusive: a 640 x 480 screen gives ClipRight
// 639 and ClipBottom 479.
TVTSprite::TVTSprite(TVTDDraw* draw, int32_t clipLeft, int32_t clipTop, int32_t clipRight, int32_t clipBottom)
    : Draw(draw), ClipLeft(clipLeft), ClipTop(clipTop), ClipRight(clipRight - 1), ClipBottom(clipBottom - 1) {}

// draw is dereferenced here, so it must not be null.
TVTSprite::TVTSprite(TVTDDraw* draw) : TVTSprite(draw, 0, 0, draw->Width, draw->Height) {}

// FreePixels also clears Loaded.
TVTSprite::~TVTSprite() {
    FreePixels();
    FreeFrames();
}

// Fail gets the Windows-1250 text unchanged; only the debugger output and the message box get the
// UTF-8 conversion.
void TVTSprite::Report(const std::string& text, const std::string& file) {
    Fail(text);
    const std::string utf8 = Cp1250ToUtf8(text);
    DebugOutput(utf8);
    MessageBox("", utf8, Cp1250ToUtf8(file));
}

// ---- loading ----

bool TVTSprite::LoadFromFile(const std::string& fileName) {
    bool result = false;
    const std::string path = ResolveScriptPath(fileName);
    if (FileExists(path)) {
        // The kinds are tested in a fixed order, ".SPR" first, then ".JPG", then ".BMP", each
        // anywhere in the name: "A.JPG.SPR" loads as raw.
        const std::string upper = Cp1250Upper(fileName);
        if (upper.find(".SPR") != std::string::npos)
            result = LoadRaw(path);
        else if (upper.find(".JPG") != std::string::npos)
            result = LoadPicture(path, true);
        else if (upper.find(".BMP") != std::string::npos)
            result = LoadPicture(path, false);
    }
    // Any failure, including a missing file or an unknown extension, is reported with the
    // unresolved name.
    if (!result) Report(kLoadError + fileName, fileName);
    // A failed load clears Loaded even when an earlier picture was loaded.
    Loaded = result;
    // A frame size set before loading takes effect now and cuts the new picture.
    if (Loaded && FrameWidth != 0 && FrameHeight != 0) SplitFrames();
    return result;
}

// The file is a header of little-endian 16-bit width and height, then the pixels. Example: header
// bytes 40 00 20 00 give 64 x 32.
bool TVTSprite::LoadRaw(const std::string& path) {
    std::vector<uint8_t> file;
    try {
        file = ReadWholeFile(path, path);
    } catch (const FileOpenError&) {
        return false;
    }
    // A file too short for the header fails before it is read.
    if (file.size() < 4) return false;
    const int32_t w = file[0] | file[1] << 8;
    const int32_t h = file[2] | file[3] << 8;
    return TakeRaw(file.data() + 4, file.size() - 4, w, h);
}

bool TVTSprite::LoadPicture(const std::string& path, bool jpeg) {
    try {
        // Only FileOpenError is caught; any other exception from LoadPictureFile reaches the
        // caller.
        TakePicture(LoadPictureFile(path, jpeg ? PictureKind::Jpeg : PictureKind::Bmp));
    } catch (const FileOpenError&) {
        return false;  // exists but cannot be read: reported like a missing file
    }
    return true;
}

bool TVTSprite::LoadFromPackage(const std::string& packageName, const std::string& entryName, bool) {
    // Every report from here on names the picture as "package:entry".
    const std::string file = packageName + ":" + entryName;
    TVTResource reader;
    TVTResourceEntry entry;
    bool opened = false;
    try {
        opened = reader.Open(packageName);
    } catch (const FileOpenError& e) {
        // A missing package is a missing picture: reported, and play goes on.
        Report(e.what(), file);
        return false;
    }
    // Opening can also fail without an exception; the reader's LastError then gives the text.
    if (!opened) {
        Report(reader.LastError(), file);
        return false;
    }
    const bool found = reader.ReadByName(entryName, entry);
    // The reader is closed as soon as the entry is read, before it is decoded or copied.
    reader.Close();
    if (!found) {
        Report(reader.LastError(), file);
        return false;
    }
    const bool result = LoadEntry(entry, entryName, file);
    entry = {};
    return result;
}

bool TVTSprite::LoadEntry(const TVTResourceEntry& entry, const std::string& entryName, const std::string& file) {
    // Set from the header first, so a kind outside 1 to 3 leaves a sprite of that size without
    // pixels.
    Width = entry.Width;
    Height = entry.Height;
    switch (entry.Kind) {
        case 1:
        case 2:
            // The buffer follows the decoded picture, whatever the header claims.
            if (entry.Picture) TakePicture(*entry.Picture);
            break;
        case 3:
            if (!TakeRaw(entry.Data.data(), entry.Data.size(), entry.Width, entry.Height)) {
                // A failed raw block zeroes the size, so the sprite claims no pixels it lacks.
                Width = Height = 0;
                Report(kLoadError + entryName, file);
                return false;
            }
            break;
        default:
            break;  // loaded, but nothing to draw
    }
    // Tags take precedence over frames. An entry whose display size differs from its stored size
    // becomes a sheet of display-sized frames, animated with interval 40.
    if (entry.UseTags) {
        TagA = entry.TagA;
        TagB = entry.TagB;
    } else if (entry.DisplayWidth != entry.Width || entry.DisplayHeight != entry.Height) {
        SetFrames(entry.DisplayWidth, entry.DisplayHeight, 40, true);
    }
    Loaded = true;
    if (FrameWidth != 0 && FrameHeight != 0) SplitFrames();
    return true;
}

void TVTSprite::TakePicture(const Picture& picture) {
    const int64_t bytes = int64_t(picture.Width) * picture.Height * Draw->BytesPerPixel;
    Width = picture.Width;
    Height = picture.Height;
    // The buffer is zeroed first; 100 x 50 pixels at 2 bytes is 10000 bytes.
    ownPixels_.assign(size_t(bytes), 0);
    // A 16-bit display with 5-5-5 masks gets 5-5-5 pixels.
    const int32_t bits = Draw->BitsPerPixel != 15 && Draw->Is555 ? 15 : Draw->BitsPerPixel;
    ConvertPicture(picture.View(), ownPixels_.data(), bits);
    // pixels_ stays null for an empty picture, so every draw skips it.
    pixels_ = ownPixels_.empty() ? nullptr : ownPixels_.data();
}

bool TVTSprite::TakeRaw(const uint8_t* data, size_t size, int32_t width, int32_t height) {
    if (width < 0 || height < 0) return false;
    const int64_t bytes = int64_t(width) * height * Draw->BytesPerPixel;
    // Fewer bytes than the picture needs would be read past; such a block is a load error.
    if (bytes > kMaxPixelBytes || uint64_t(bytes) > size) return false;
    Width = width;
    Height = height;
    ownPixels_.assign(data, data + bytes);
    // On a display that reports 16 bits with 5-5-5 masks, the copied block is converted in place.
    if (Draw->BitsPerPixel == 16 && Draw->Is555) Convert565To555(ownPixels_.data(), ownPixels_.size());
    pixels_ = ownPixels_.empty() ? nullptr : ownPixels_.data();
    return true;
}

void TVTSprite::TakePixels(int32_t width, int32_t height, std::vector<uint8_t> pixels) {
    // Frame settings are kept but the new pixels are not split here.
    FreeFrames();
    // Only an exact size is accepted: 10 x 2 at 2 bytes needs exactly 40 bytes. A mismatch leaves
    // a 0 x 0 sprite without pixels that is still marked Loaded.
    const bool fits = width > 0 && height > 0 && pixels.size() == size_t(width) * size_t(height) * size_t(Draw->BytesPerPixel);
    Width = fits ? width : 0;
    Height = fits ? height : 0;
    ownPixels_ = fits ? std::move(pixels) : std::vector<uint8_t>{};
    pixels_ = ownPixels_.empty() ? nullptr : ownPixels_.data();
    Loaded = true;
}

void TVTSprite::SetFrames(int32_t frameWidth, int32_t frameHeight, int32_t interval, bool animate) {
    if (frameWidth > 0) FrameWidth = frameWidth;
    if (frameHeight > 0) FrameHeight = frameHeight;
    if (interval >= 0) FrameInterval = uint32_t(interval);
    Animate = animate;
    // An already loaded picture is re-cut at once; otherwise the load splits it.
    if (Loaded) SplitFrames();
}

// Cuts the sheet row by row, left to right, so frame r * FrameCols + c is row r, column c. Pixels
// to the right or bottom that fill no whole frame are dropped. Example: a 100 x 64 sheet with 32 x
// 32 frames gives 3 columns, 2 rows and 6 frames, losing the last 4 pixel columns.
void TVTSprite::SplitFrames() {
    if (FrameWidth <= 0 || FrameHeight <= 0) return;
    // Rejoins an earlier split, so the whole sheet is cut and not just the frame-sized Width and
    // Height.
    JoinFrames();
    FrameCols = Width / FrameWidth;
    FrameRows = Height / FrameHeight;
    // Without own pixels nothing is cut, but the counts and the frame-sized Width and Height still
    // change.
    if (!ownPixels_.empty()) {
        const int bpp = Draw->BytesPerPixel;
        const size_t frameRow = size_t(FrameWidth) * bpp;
        const size_t pictureRow = size_t(Width) * bpp;
        frames_.clear();
        frames_.reserve(size_t(FrameRows) * FrameCols);
        for (int32_t r = 0; r < FrameRows; ++r)
            for (int32_t c = 0; c < FrameCols; ++c) {
                std::vector<uint8_t>& frame = frames_.emplace_back(frameRow * FrameHeight);
                for (int32_t line = 0; line < FrameHeight; ++line)
                    std::memcpy(frame.data() + line * frameRow,
                                ownPixels_.data() + (size_t(r) * FrameHeight + line) * pictureRow + c * frameRow,
                                frameRow);
            }
        // The sheet is freed; pixels_ stays null until SelectFrame picks a frame.
        ownPixels_.clear();
        ownPixels_.shrink_to_fit();
        pixels_ = nullptr;
    }
    // From here Width and Height are one frame's size, which every draw uses.
    Width = FrameWidth;
    Height = FrameHeight;
}

void TVTSprite::JoinFrames() {
    if (frames_.empty()) return;
    // Width and Height still describe the old frames: lay them out as the sheet they came from.
    const size_t frameRow = size_t(Width) * Draw->BytesPerPixel;
    const size_t sheetRow = frameRow * size_t(FrameCols);
    ownPixels_.assign(sheetRow * size_t(Height) * size_t(FrameRows), 0);
    for (size_t i = 0; i < frames_.size(); ++i) {
        // Frames go back where SplitFrames cut them from: index i lands in row i / FrameCols,
        // column i % FrameCols.
        const size_t r = i / size_t(FrameCols), c = i % size_t(FrameCols);
        for (int32_t line = 0; line < Height; ++line)
            std::memcpy(ownPixels_.data() + (r * size_t(Height) + size_t(line)) * sheetRow + c * frameRow,
                        frames_[i].data() + size_t(line) * frameRow, frameRow);
    }
    frames_.clear();
    // Back to the sheet's size; the edge pixels SplitFrames dropped do not come back and stay
    // zero.
    Width *= FrameCols;
    Height *= FrameRows;
    pixels_ = ownPixels_.data();
}

// Frees only the whole picture, not the frames; Loaded clears even when there was nothing to free.
void TVTSprite::FreePixels() {
    if (!ownPixels_.empty()) {
        ownPixels_.clear();
        ownPixels_.shrink_to_fit();
        pixels_ = nullptr;
    }
    Loaded = false;
}

void TVTSprite::FreeFrames() {
    // pixels_ can point into frames_ only when the sheet was freed by a split; the test comes
    // before the frames go, so the pointer is nulled with them.
    const bool intoFrames = ownPixels_.empty();
    frames_.clear();
    if (intoFrames) pixels_ = nullptr;
}

// ---- drawing ----

bool TVTSprite::Layout555() const { return Draw->BitsPerPixel == 15 || Draw->Is555; }

// The clip edges are inclusive: a sprite at X = 10 with w = 5 covers columns 10 to 14 and is
// outside when ClipLeft >= 15 or ClipRight < 10.
bool TVTSprite::WhollyOutside(int32_t w, int32_t h) const {
    return FarAway(X, Y) || ClipLeft >= int64_t(X) + w || ClipRight < X || ClipTop >= int64_t(Y) + h || ClipBottom < Y;
}

// Strict at the right and bottom: with ClipRight 639, a sprite ending at column 639 is not wholly
// inside, so it gets the per-pixel blend.
bool TVTSprite::WhollyInside(int32_t w, int32_t h) const {
    return X >= ClipLeft && int64_t(X) + w - 1 < ClipRight && Y >= ClipTop && int64_t(Y) + h - 1 < ClipBottom;
}

void TVTSprite::DrawSprite() { Blit(Mode::Keyed); }
void TVTSprite::PutSprite() { Blit(Mode::Opaque); }

bool TVTSprite::TargetTakesPixels() const {
    // A block is copied pixel for pixel: a target of another pixel size cannot take it.
    return DrawTarget.Pixels != nullptr && DrawTarget.Format.BytesPerPixel == Draw->BytesPerPixel;
}

void TVTSprite::Blit(Mode mode) {
    // A split sheet before any frame is selected has null pixels_ and draws nothing.
    if (!Visible || !pixels_ || Width <= 0 || Height <= 0 || !TargetTakesPixels()) return;
    if (WhollyOutside(Width, Height) || Alpha <= 0) return;
    // Translucent draws happen only on 2-byte displays; at other depths an alpha below 255 draws
    // nothing.
    if (Alpha < 255) {
        if (Draw->BytesPerPixel == 2) BlendBlock(mode, WhollyInside(Width, Height));
        return;
    }
    // Alpha 255 (and anything above, which no caller passes) copies.
    Span v;
    if (!VisiblePart(X, Y, Width, Height, ClipLeft, ClipTop, ClipRight, ClipBottom, DrawTarget, v)) return;
    const blend::Block block = BlockOf(v);
    const int bpp = DrawTarget.Format.BytesPerPixel;
    if (mode == Mode::Keyed) return blend::KeyCopy(block, bpp);
    // Opaque rows are copied whole, stepping the target by its pitch and the picture by its packed
    // width.
    for (int32_t row = 0; row < v.H; ++row)
        std::memcpy(block.Dst + row * block.DstPitch, block.Src + row * block.SrcPitch, size_t(v.W) * bpp);
}

// Picture rows are packed, so the pitch is Width times bytes per pixel. Example: Width 64, SrcX 3,
// SrcY 2 at 2 bytes starts at byte (2 * 64 + 3) * 2 = 262.
blend::Block TVTSprite::BlockOf(const Span& v) const {
    const int bpp = Draw->BytesPerPixel;
    return {DrawTarget.At(v.DstX, v.DstY), DrawTarget.Pitch, pixels_ + (size_t(v.SrcY) * Width + v.SrcX) * bpp,
            ptrdiff_t(Width) * bpp, v.W, v.H};
}

void TVTSprite::BlendBlock(Mode mode, bool whollyInside) {
    Span v;
    if (!VisiblePart(X, Y, Width, Height, ClipLeft, ClipTop, ClipRight, ClipBottom, DrawTarget, v)) return;
    // Wholly inside: the wide path where the CPU has a vector unit, else the two-pixel path;
    // partly visible sprites go one pixel at a time.
    const blend::BlendFn blend = !whollyInside ? &blend::BlendPerPixel
                                 : Draw->HasMMX ? blend::WideKernels().Blend
                                                : &blend::BlendPairs;
    // The 5-5-5 layout serves both a 15-bit display and a 16-bit one with 5-5-5 masks.
    blend(BlockOf(v), Alpha, Layout555() ? blend::Layout::Rgb555 : blend::Layout::Rgb565, mode == Mode::Keyed);
}

void TVTSprite::DrawScaled(int32_t w, int32_t h) {
    // A sprite without pixels may still claim any size (a font sheet's frame): nothing to draw.
    if (!Visible || !pixels_ || WhollyOutside(w, h)) return;
    // At its own size a scaled draw is a plain keyed draw, with alpha and clip rectangle.
    if (w == Width && h == Height) {
        DrawSprite();
        return;
    }
    // Scaled keyed draws clip to the target alone, like the opaque ones.
    if (Draw->BytesPerPixel == 2 && TargetTakesPixels())
        StretchClipped(DrawTarget, pixels_, Width * 2, X, Y, Width, Height, w, h, StretchKey::Keyed);
}

void TVTSprite::PutScaled(int32_t w, int32_t h) {
    if (!Visible || !pixels_ || w <= 0 || h <= 0 || WhollyOutside(w, h)) return;
    // Alpha 0, or a translucent draw that fails these conditions, draws nothing.
    if (Alpha >= 255) {
        Draw->StretchImage(pixels_, X, Y, Width, Height, w, h);
    } else if (Alpha > 0 && WhollyInside(w, h) && Draw->BytesPerPixel == 2) {
        // A blended opaque draw at the picture's own size; every path gives these colours.
        BlendBlock(Mode::Opaque, WhollyInside(Width, Height));
    }
}

void TVTSprite::DrawRect(const TRect& srcRect) {
    if (!Visible || !pixels_ || FarAway(X, Y) || !TargetTakesPixels()) return;
    TRect s = srcRect;
    // A rectangle reaching beyond the picture (a glyph past a sheet's edge) draws nothing.
    if (s.Left < 0 || s.Top < 0 || s.Right > Width || s.Bottom > Height || s.Left >= s.Right || s.Top >= s.Bottom)
        return;
    // d is the destination at (X, Y) with the source rectangle's size.
    TRect d{X, Y, X + s.Width(), Y + s.Height()};
    if (d.Left > DrawTarget.Width || d.Right < 0 || d.Top > DrawTarget.Height || d.Bottom < 0) return;
    // Clip to the clip rectangle and to the target (which the system makes the same).
    const int32_t left = std::max(ClipLeft, 0), top = std::max(ClipTop, 0);
    const int32_t right = std::min(ClipRight + 1, DrawTarget.Width);
    const int32_t bottom = std::min(ClipBottom + 1, DrawTarget.Height);
    // Each edge trimmed from the destination is trimmed as much from the source. Example: X = -5,
    // s.Left = 10, ClipLeft 0: 5 columns are cut, so s.Left becomes 15 and d.Left becomes 0.
    if (d.Left < left) s.Left += left - d.Left, d.Left = left;
    if (d.Top < top) s.Top += top - d.Top, d.Top = top;
    if (d.Right > right) s.Right -= d.Right - right, d.Right = right;
    if (d.Bottom > bottom) s.Bottom -= d.Bottom - bottom, d.Bottom = bottom;
    if (s.Width() <= 0 || s.Height() <= 0 || d.Width() <= 0 || d.Height() <= 0) return;
    const int bpp = DrawTarget.Format.BytesPerPixel;
    blend::KeyCopy({DrawTarget.At(d.Left, d.Top), DrawTarget.Pitch, pixels_ + (size_t(s.Top) * Width + s.Left) * bpp,
             ptrdiff_t(Width) * bpp, s.Width(), s.Height()},
            bpp);
}

void TVTSprite::DrawFrame() {
    if (SelectFrame()) DrawSprite();
}

void TVTSprite::PutFrame() {
    if (SelectFrame()) PutSprite();
}

bool TVTSprite::SelectFrame() {
    if (!Visible) return false;
    // An animated sprite advances on each draw call, even when no frame then exists.
    if (Animate) AdvanceFrame(1);
    // Frames are numbered row by row: FrameRow 1 and FrameIndex 2 on a 3-column sheet give frame
    // 5.
    const int64_t index = int64_t(FrameRow) * FrameCols + FrameIndex;
    // An index outside the sheet, including any index before a split, selects nothing and skips
    // the draw.
    if (FrameRow < 0 || FrameIndex < 0 || FrameIndex >= FrameCols || index >= int64_t(frames_.size())) return false;
    pixels_ = frames_[size_t(index)].data();
    return true;
}

void TVTSprite::AdvanceFrame(int32_t step) {
    // Moves only once FrameInterval has passed since the last advance; the time is recorded even
    // when the sheet has no columns.
    if (Draw->FrameClock - LastFrameTime < FrameInterval) return;
    if (FrameCols > 0) {
        if (!PingPong) {
            FrameIndex += step;
            // Example: with 4 columns and step 1, index 4 wraps to 0, or stays at 3 with
            // StopAtEnd.
            if (FrameIndex >= FrameCols) FrameIndex = StopAtEnd ? FrameCols - 1 : FrameIndex % FrameCols;
        } else if (!Backwards) {
            FrameIndex += step;
            if (FrameIndex >= FrameCols) {
                // Example: with 4 columns, index 4 becomes 3 and the run turns backwards.
                FrameIndex = FrameCols - step;
                Backwards = true;
            }
        } else {
            FrameIndex -= step;
            if (FrameIndex < 0) {
                if (StopAtEnd) {
                    FrameIndex = 0;  // rests on frame 0, still backwards
                } else {
                    // A sheet of one frame would bounce past its end.
                    FrameIndex = std::min(-FrameIndex, FrameCols - 1);
                    Backwards = false;
                }
            }
        }
    }
    LastFrameTime = Draw->FrameClock;
}

uint32_t TVTSprite::GetPixel(int32_t px, int32_t py) const {
    // After a split, the coordinates are within the selected frame, and the result is 0 before a
    // frame is selected.
    if (!pixels_ || px < 0 || py < 0 || px >= Width || py >= Height) return 0;
    const int bpp = Draw->BytesPerPixel;
    return PixelFormat::Load(pixels_ + (size_t(py) * Width + px) * bpp, bpp);
}

// ---- list ----

TVTSprite* TVTSprites::Add(std::unique_ptr<TVTSprite> sprite) {
    Items.push_back(std::move(sprite));
    // The returned pointer stays valid while the list owns the sprite.
    return Items.back().get();
}

std::unique_ptr<TVTSprite> TVTSprites::Remove(const TVTSprite* sprite) {
    // Linear search by address; removing one keeps the others in order.
    const auto it = std::find_if(Items.begin(), Items.end(), [&](const auto& p) { return p.get() == sprite; });
    if (it == Items.end()) return nullptr;
    std::unique_ptr<TVTSprite> taken = std::move(*it);
    Items.erase(it);
    return taken;
}

}  // namespace quarn
