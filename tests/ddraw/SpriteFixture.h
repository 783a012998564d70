#pragma once
// A small screen of any of the four formats, sprites made from raw pixel files, and reading back.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ddraw/DDraw.h"
#include "ddraw/DrawTarget.h"
#include "ddraw/Sprite.h"
#include "pack/PackageWriter.h"
#include "platform/Dialogs.h"
#include "platform/GccFalsePositive.h"
#include "support/Files.h"
#include "support/TempDir.h"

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
    Bytes bytes{uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8)};
    for (uint32_t p : pixels)
        for (int i = 0; i < bytesPerPixel; ++i) bytes.push_back(uint8_t(p >> (8 * i)));
    bytes.resize(bytes.size() - dropBytes);
    WriteBytes(path, bytes);
}

// A sprite loaded from a raw file of the given pixels (display format, row-major).
inline std::unique_ptr<TVTSprite> MakeSprite(TVTDDraw& draw, const TempDir& dir, int32_t width, int32_t height,
                                             const std::vector<uint32_t>& pixels) {
    static int serial = 0;
    // GCC 12 sees an overlapping copy in the inlined string concatenation where there is none.
    QUARN_GCC_FALSE_POSITIVE_BEGIN("-Wrestrict")
    const std::string path = (dir.Path / ("s" + std::to_string(++serial) + ".spr")).string();
    QUARN_GCC_FALSE_POSITIVE_END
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

// A package entry for the test packages.
struct TestEntry {
    std::string Name;
    uint8_t Kind = 3;
    int32_t Width = 0, Height = 0;
    std::vector<uint8_t> Data;
    int32_t DisplayWidth = -1, DisplayHeight = -1;  // -1: the picture's own size
    bool UseTags = false;
    bool Compress = false;
};

// Raw 16-bit pixels as the bytes of a kind-3 entry.
inline std::vector<uint8_t> RawBytes16(const std::vector<uint32_t>& pixels) {
    std::vector<uint8_t> bytes;
    for (uint32_t p : pixels) {
        bytes.push_back(uint8_t(p));
        bytes.push_back(uint8_t(p >> 8));
    }
    return bytes;
}

inline void WritePackage(const std::string& path, const std::vector<TestEntry>& entries) {
    PackageWriter writer;
    for (const TestEntry& e : entries) {
        TVTResourceHeader h;
        SetEntryName(h, e.Name);
        h.Kind = e.Kind;
        h.BitCount = 16;
        h.Width = e.Width;
        h.Height = e.Height;
        h.DisplayWidth = e.DisplayWidth < 0 ? e.Width : e.DisplayWidth;
        h.DisplayHeight = e.DisplayHeight < 0 ? e.Height : e.DisplayHeight;
        h.UseTags = e.UseTags;
        h.TagA = 7;
        h.TagB = 9;
        writer.Add(h, e.Data, e.Compress);
    }
    ASSERT_TRUE(writer.Write(path));
}

}  // namespace quarn::test
