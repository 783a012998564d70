#include "ddraw/Font.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "ddraw/Sprite.h"
#include "platform/ResolvePath.h"
#include "platform/Cp1250.h"

#ifndef QUARN_DATA_DIR
#define QUARN_DATA_DIR "/usr/local/share/quarn"
#endif

namespace quarn {
namespace {

constexpr int32_t kFixedCellWidth = 7;
constexpr int32_t kFixedCellHeight = 13;
constexpr int32_t kNoGlyphAdvance = 8;
// Composed lines come in pieces no wider than this (a very long line needs no huge picture).
constexpr int32_t kPieceWidth = 2048;

// The default package, however the script spells it (names are compared as the file system here
// finds them: ASCII letters in any case, either slash).
bool IsDefaultPackage(const std::string& name) {
    const std::string_view wanted = TVTFont::kDefaultPackage;
    if (name.size() != wanted.size()) return false;
    auto fold = [](char c) { return c == '/' ? '\\' : c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    for (size_t i = 0; i < name.size(); ++i)
        if (fold(name[i]) != fold(wanted[i])) return false;
    return true;
}

}  // namespace

const std::array<const char*, TVTFont::kFontCount> TVTFont::EntryNames = {
    "Currier12", "Arial14", "Arial18", "Arial24", "Papyrus18", "Papyrus18white", "Papyrus24"};
const std::array<const char*, TVTFont::kFontCount> TVTFont::SelectionKeys = {
    "CURRIER12", "ARIAL14", "ARIAL18", "ARIAL24", "PATYRUS18", "PAPYRUS18WHITE", "PAPYRUS24"};

TVTFont::TVTFont(TVTDDraw* draw, std::string packageName) : Draw(draw), PackageName(std::move(packageName)) {}

TVTFont::~TVTFont() = default;

std::unique_ptr<TVTFont> TVTFont::CreateFontSet(TVTDDraw* draw, const std::string& scriptPackage) {
    return std::make_unique<TVTFont>(draw, ChooseFontPackage(scriptPackage, InstalledFontPackages()));
}

std::string TVTFont::ChooseFontPackage(const std::string& scriptPackage, const std::vector<std::string>& installed) {
    const std::string package = scriptPackage.empty() ? std::string(kDefaultPackage) : scriptPackage;
    if (!IsDefaultPackage(package) || FileExists(ResolveScriptPath(package))) return package;
    for (const std::string& path : installed)
        if (FileExists(path)) return Utf8ToCp1250(path);
    return package;
}

std::vector<std::string> TVTFont::InstalledFontPackages() {
    std::vector<std::string> paths;
    const std::filesystem::path exe = ExecutablePath();
    if (!exe.empty()) {
        paths.push_back(ResolvePath((exe.parent_path() / "Res/Fonts16bit.vtr").string()));
        // An installed player finds its data relative to itself too, so a tree installed under
        // another prefix than the configured one (or moved) still has its fonts.
        paths.push_back((exe.parent_path().parent_path() / "share/quarn/Res/Fonts16bit.vtr").string());
    }
    paths.push_back(std::string(QUARN_DATA_DIR) + "/Res/Fonts16bit.vtr");
    return paths;
}

int TVTFont::FontIndex(const std::string& key) {
    for (int i = 0; i < kFontCount; ++i)
        if (key == SelectionKeys[size_t(i)]) return i;
    return 0;
}

int TVTFont::GlyphNumber(uint8_t byte) {
    static const std::array<int8_t, 256> table = [] {
        std::array<int8_t, 256> t;
        t.fill(-1);
        int g = 0;
        for (int c = '0'; c <= '9'; ++c) t[size_t(c)] = int8_t(g++);
        for (int c = 'A'; c <= 'Z'; ++c) t[size_t(c)] = int8_t(g++);
        for (int c = 'a'; c <= 'z'; ++c) t[size_t(c)] = int8_t(g++);
        // punctuation, then the Hungarian accented capitals and small letters (Windows-1250)
        const uint8_t rest[] = {'.', '!', '?', ':', ',', '(', ')', '+', '-', '*', '/', '<', '>', '=',
                                193, 201, 205, 211, 214, 213, 218, 220, 219,
                                225, 233, 237, 243, 246, 245, 250, 252, 251,
                                '%', '"'};
        for (uint8_t c : rest) t[c] = int8_t(g++);
        return t;
    }();
    return table[byte];
}

void TVTFont::SetFont(int index) { Current = uint8_t(index); }

void TVTFont::EnsureLoaded() {
    if (Current >= kFontCount || Sheets[Current]) return;
    auto& sheet = Sheets[Current];
    sheet = std::make_unique<TVTSprite>(Draw);
    if (sheet->LoadFromPackage(PackageName, EntryNames[Current]) && Current != 0)
        Metrics[Current] = MeasureGlyphs(*sheet, sheet->Height / (Current == 6 ? 3 : 2));
}

TVTFont::GlyphTable TVTFont::MeasureGlyphs(const TVTSprite& sheet, int32_t lineHeight) {
    GlyphTable t;
    t.LineHeight = lineHeight;
    t.BandCount = 1;
    t.BandStart = {0};
    // A sheet without pixels (none loaded, or a frame size that claims more than the picture holds)
    // has no glyphs to find: its claimed size must not be walked.
    if (lineHeight <= 0 || sheet.Width <= 0 || sheet.Pixels() == nullptr) return t;
    auto columnEmpty = [&](int32_t x, int32_t top) {
        for (int32_t y = top; y < top + lineHeight; ++y)
            if (sheet.GetPixel(x, y) != 0) return false;
        return true;
    };
    int32_t top = 0, x = 0, g = 0;
    // Each pass either finds a glyph or steps over one empty column, so x or the band moves on.
    while (top + lineHeight <= sheet.Height) {
        int32_t w = 0;
        while (x + w < sheet.Width && !columnEmpty(x + w, top)) ++w;
        t.GlyphX[size_t(g)] = x;
        t.GlyphW[size_t(g)] = w;
        x += w + 1;
        if (x + 1 >= sheet.Width) {
            top = lineHeight * t.BandCount;
            t.BandStart.push_back(w > 0 ? g + 1 : g);
            ++t.BandCount;
            x = 0;
        }
        if (w > 0) {
            if (g == kGlyphCount - 1) return t;
            ++g;
        }
    }
    // The sheet ended before the last glyph: the rest are not on it.
    for (; g < kGlyphCount; ++g) t.GlyphW[size_t(g)] = 0;
    return t;
}

bool TVTFont::GlyphRect(int glyph, TRect& rect) const {
    if (glyph < 0 || Current >= kFontCount) return false;
    if (Current == 0) {
        rect = {kFixedCellWidth * glyph, 0, kFixedCellWidth * glyph + kFixedCellWidth, kFixedCellHeight};
        return true;
    }
    const GlyphTable& t = Metrics[Current];
    if (t.GlyphW[size_t(glyph)] <= 0) return false;
    int32_t band = 0;
    for (int32_t b = t.BandCount - 1; b >= 1; --b)
        if (size_t(b) < t.BandStart.size() && t.BandStart[size_t(b)] <= glyph) {
            band = b;
            break;
        }
    const int32_t top = band * t.LineHeight;
    rect = {t.GlyphX[size_t(glyph)], top, t.GlyphX[size_t(glyph)] + t.GlyphW[size_t(glyph)], top + t.LineHeight};
    return true;
}

TVTTextLine::TVTTextLine() = default;
TVTTextLine::~TVTTextLine() = default;
TVTTextLine::TVTTextLine(TVTTextLine&&) noexcept = default;
TVTTextLine& TVTTextLine::operator=(TVTTextLine&&) noexcept = default;

void TVTTextLine::Draw(int32_t x, int32_t y) const {
    for (const Piece& piece : pieces_) {
        piece.Pixels->X = int32_t(uint32_t(x) + piece.Offset);
        piece.Pixels->Y = y;
        piece.Pixels->DrawSprite();
    }
}

void TVTFont::DrawText(int32_t x, int32_t y, const std::string& text) { ComposeLine(text).Draw(x, y); }

TVTTextLine TVTFont::ComposeLine(const std::string& text) {
    EnsureLoaded();
    TVTTextLine line;
    const TVTSprite* sheet = Current < kFontCount ? Sheets[Current].get() : nullptr;
    if (!sheet || !sheet->Pixels()) return line;
    const size_t bpp = size_t(Draw->BytesPerPixel);
    const size_t sheetRow = size_t(sheet->Width) * bpp;
    struct Placed {
        uint32_t At;
        TRect Glyph;
    };
    std::vector<Placed> piece;
    // The pen wraps as DrawText's does.
    uint32_t pen = 0;
    auto finishPiece = [&] {
        if (piece.empty()) return;
        const uint32_t start = piece.front().At;
        int32_t width = 0, height = 0;
        for (const Placed& p : piece) {
            width = int32_t(p.At - start) + p.Glyph.Width();
            height = std::max(height, p.Glyph.Height());
        }
        const size_t pieceRow = size_t(width) * bpp;
        std::vector<uint8_t> pixels(pieceRow * size_t(height), 0);
        for (const Placed& p : piece)
            for (int32_t row = 0; row < p.Glyph.Height(); ++row)
                std::memcpy(&pixels[size_t(row) * pieceRow + size_t(p.At - start) * bpp],
                            sheet->Pixels() + size_t(p.Glyph.Top + row) * sheetRow + size_t(p.Glyph.Left) * bpp,
                            size_t(p.Glyph.Width()) * bpp);
        auto sprite = std::make_unique<TVTSprite>(Draw);
        sprite->TakePixels(width, height, std::move(pixels));
        line.pieces_.push_back({start, std::move(sprite)});
        piece.clear();
    };
    for (const char c : text) {
        TRect r;
        if (!GlyphRect(GlyphNumber(uint8_t(c)), r)) {
            pen += uint32_t(kNoGlyphAdvance);
            continue;
        }
        // A glyph reaching beyond the sheet draws nothing, but the pen still moves past it.
        if (r.Left >= 0 && r.Top >= 0 && r.Right <= sheet->Width && r.Bottom <= sheet->Height && r.Width() > 0 &&
            r.Height() > 0) {
            if (!piece.empty() && pen - piece.front().At + uint32_t(r.Width()) > uint32_t(kPieceWidth)) finishPiece();
            piece.push_back({pen, r});
        }
        pen += uint32_t(r.Width() + 1);
    }
    finishPiece();
    return line;
}

int32_t TVTFont::TextWidth(const std::string& text) {
    EnsureLoaded();
    int32_t width = 0;
    for (const char c : text) {
        TRect r;
        width += GlyphRect(GlyphNumber(uint8_t(c)), r) ? r.Width() + 1 : kNoGlyphAdvance;
    }
    return width;
}

int32_t TVTFont::LineHeight() {
    if (Current == 0) return kFixedCellHeight;
    EnsureLoaded();
    const int32_t measured = Current < kFontCount ? Metrics[Current].LineHeight : 0;
    // A sheet that could not be loaded draws nothing; its lines keep font 0's height.
    return measured > 0 ? measured : kFixedCellHeight;
}

}  // namespace quarn
