#pragma once
// Sprites: one picture in the display's pixel format with a position, an alpha, a visibility flag
// and optionally a sheet of animation frames, drawn by our own pixel loops into DrawTarget.
// Draw* treats the pixel value 0 as transparent, Put* copies every pixel.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/blend/Blend.h"
#include "ddraw/DDraw.h"
#include "platform/VTObject.h"

namespace quarn {

struct Picture;
struct TVTResourceEntry;

// A drawable surface; Restore reloads pixels lost with a display surface (ours never are).
class TCustomVTSurface : public TVTObject {
public:
    virtual void Restore() {}
};

class TVTSprite : public TCustomVTSurface {
public:
    // Right and bottom are exclusive and stored minus 1; the system always passes the whole screen.
    TVTSprite(TVTDDraw* draw, int32_t clipLeft, int32_t clipTop, int32_t clipRight, int32_t clipBottom);
    // A sprite clipped to the whole screen of draw.
    explicit TVTSprite(TVTDDraw* draw);
    ~TVTSprite() override;
    TVTSprite(const TVTSprite&) = delete;
    TVTSprite& operator=(const TVTSprite&) = delete;

    // Loads a ".SPR", ".JPG" or ".BMP" file (chosen by the first of these found anywhere in the
    // upper-cased name). The name is script data (Windows-1250) and goes through ResolvePath.
    bool LoadFromFile(const std::string& fileName);
    // Loads a picture entry of a package (kinds 1 to 3; others give a sprite without pixels).
    bool LoadFromPackage(const std::string& packageName, const std::string& entryName, bool keepPixels = false);
    // Takes packed pixels of the display's format, width x height, as the picture (one made in
    // memory, such as a composed line of text).
    void TakePixels(int32_t width, int32_t height, std::vector<uint8_t> pixels);
    // Declares the picture as a sheet of frames; non-positive sizes and a negative interval keep
    // the old values.
    void SetFrames(int32_t frameWidth, int32_t frameHeight, int32_t interval, bool animate);

    void DrawSprite();
    void PutSprite();
    void DrawScaled(int32_t w, int32_t h);
    void PutScaled(int32_t w, int32_t h);
    // Keyed draw of the picture's sub-rectangle src (right and bottom exclusive) at (X, Y).
    void DrawRect(const TRect& src);
    void DrawFrame();
    void PutFrame();
    void AdvanceFrame(int32_t step);
    // The raw pixel at (px, py) of the picture; 0 outside it or without pixels.
    uint32_t GetPixel(int32_t px, int32_t py) const;

    void FreePixels();
    void FreeFrames();
    // Records the failure, writes it to the debugger output and shows it in a message box that
    // names the picture's file (a package's entry as "PICS.VTR:BALL.BMP"). Text and file are
    // Windows-1250 like every name they carry.
    void Report(const std::string& text, const std::string& file = {});

    // The pixels drawn now: the picture, or the current frame after DrawFrame/PutFrame.
    const uint8_t* Pixels() const { return pixels_; }
    size_t PixelsSize() const { return ownPixels_.size(); }
    const std::vector<std::vector<uint8_t>>& Frames() const { return frames_; }

    TVTDDraw* Draw;
    int32_t ClipLeft, ClipTop, ClipRight, ClipBottom;  // inclusive
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Alpha = 255;
    bool Visible = true;
    bool Loaded = false;
    int32_t FrameWidth = 0;
    int32_t FrameHeight = 0;
    int32_t FrameCols = 0;
    int32_t FrameRows = 0;
    int32_t FrameRow = 0;
    int32_t FrameIndex = 0;
    uint32_t FrameInterval = 0;
    bool Animate = false;
    bool StopAtEnd = false;
    bool PingPong = false;
    bool Backwards = false;
    uint32_t LastFrameTime = 0;
    // Handed over by package entries that use tags; kept and not interpreted.
    int32_t TagA = 0;
    int32_t TagB = 0;

    // The part of a picture that a draw may touch (inside the clip rectangle and the target).
    struct Span {
        int32_t DstX, DstY;  // top-left in the target
        int32_t SrcX, SrcY;  // the same pixel in the picture
        int32_t W, H;
    };

private:
    enum class Mode { Keyed, Opaque };

    bool LoadRaw(const std::string& path);
    bool LoadPicture(const std::string& path, bool jpeg);
    // file: the entry as its messages name it.
    bool LoadEntry(const TVTResourceEntry& entry, const std::string& entryName, const std::string& file);
    void TakePicture(const Picture& picture);
    bool TakeRaw(const uint8_t* data, size_t size, int32_t width, int32_t height);
    void SplitFrames();
    // Puts frames cut earlier back together, so that a later split cuts the whole sheet again
    // (setting the frames of a sheet that is already split must not leave one frame).
    void JoinFrames();
    // Advances when animated and points the pixels at the current frame; false when none.
    bool SelectFrame();
    void Blit(Mode mode);
    void BlendBlock(Mode mode, bool whollyInside);
    // The span's pixels in the picture and in DrawTarget.
    blend::Block BlockOf(const Span& v) const;
    bool TargetTakesPixels() const;
    bool Layout555() const;
    bool WhollyOutside(int32_t w, int32_t h) const;
    bool WhollyInside(int32_t w, int32_t h) const;

    std::vector<uint8_t> ownPixels_;
    const uint8_t* pixels_ = nullptr;
    std::vector<std::vector<uint8_t>> frames_;
};

// An owning list of sprites.
class TVTSprites : public TVTObject {
public:
    explicit TVTSprites(TVTDDraw* draw) : Draw(draw) {}

    // Takes ownership and returns the sprite.
    TVTSprite* Add(std::unique_ptr<TVTSprite> sprite);
    // Frees every sprite and empties the list.
    void Clear() { Items.clear(); }
    // Takes the sprite out of the list without freeing it; null when it is not in the list.
    std::unique_ptr<TVTSprite> Remove(const TVTSprite* sprite);

    TVTDDraw* Draw;
    std::vector<std::unique_ptr<TVTSprite>> Items;
};

}  // namespace quarn
