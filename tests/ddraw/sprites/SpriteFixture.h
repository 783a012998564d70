#pragma once
// A small screen of any of the four formats, sprites made from raw pixel files, and reading back.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "ddraw/DDraw.h"
#include "ddraw/DrawTarget.h"
#include "ddraw/Sprite.h"
#include "platform/Dialogs.h"

namespace quarn::test {

class Screen {
public:
    Screen(int32_t width, int32_t height, int32_t bits) : Draw(nullptr, false, true), scope_(SurfaceView{}) {
        SetDialogsEnabled(false);
        Draw.InitDisplay(width, height, false, bits);
        DrawTarget = Draw.WorkDesc;
    }
    uint32_t At(int32_t x, int32_t y) const { return Draw.WorkDesc.Get(x, y); }
    void Fill(uint32_t value) {
        for (int32_t y = 0; y < Draw.Height; ++y)
            for (int32_t x = 0; x < Draw.Width; ++x) Draw.WorkDesc.Set(x, y, value);
    }
    // One row of the work buffer, for whole-row comparisons.
    std::vector<uint32_t> Row(int32_t y) const {
        std::vector<uint32_t> row(size_t(Draw.Width));
        for (int32_t x = 0; x < Draw.Width; ++x) row[size_t(x)] = At(x, y);
        return row;
    }

    TVTDDraw Draw;

private:
    DrawTargetScope scope_;  // restores the caller's DrawTarget
};

// Writes a raw sprite file: width and height, then the pixels in bytesPerPixel bytes each.
inline void WriteSpr(const std::string& path, int32_t width, int32_t height, int bytesPerPixel,
                     const std::vector<uint32_t>& pixels, size_t dropBytes = 0) {
    std::vector<uint8_t> bytes{uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8)};
    for (uint32_t p : pixels)
        for (int i = 0; i < bytesPerPixel; ++i) bytes.push_back(uint8_t(p >> (8 * i)));
    bytes.resize(bytes.size() - dropBytes);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A sprite loaded from a raw file of the given pixels (display format, row-major).
inline std::unique_ptr<TVTSprite> MakeSprite(TVTDDraw& draw, const TempDir& dir, int32_t width, int32_t height,
                                             const std::vector<uint32_t>& pixels) {
    static int serial = 0;
    const std::string path = (dir.path / ("s" + std::to_string(++serial) + ".spr")).string();
    WriteSpr(path, width, height, draw.BytesPerPixel, pixels);
    auto sprite = std::make_unique<TVTSprite>(&draw);
    EXPECT_TRUE(sprite->LoadFromFile(path));
    return sprite;
}

// Pixels numbered 1, 2, 3, ... (never 0), masked to the format.
inline std::vector<uint32_t> Numbered(int32_t width, int32_t height, uint32_t mask = 0x7FFF) {
    std::vector<uint32_t> p(size_t(width) * height);
    for (size_t i = 0; i < p.size(); ++i) p[i] = uint32_t(i + 1) & mask;
    return p;
}

}  // namespace quarn::test
