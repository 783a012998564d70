#pragma once
// Bitmap fonts: seven glyph sheets from a resource package, drawn glyph by glyph as keyed
// sub-rectangles of a sprite. Text is Windows-1250 bytes; the glyphs keep the sheet's colours.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ddraw/DDraw.h"

namespace quarn {

class TVTSprite;

// A line of text composed once: its glyphs' pixels where DrawText puts them relative to the line's
// start and 0 everywhere else, in pieces of a bounded width. Drawn keyed at (x, y) it gives what
// DrawText(x, y, text) gives, a block per piece instead of a block per glyph.
class TVTTextLine {
public:
    TVTTextLine();
    ~TVTTextLine();
    TVTTextLine(TVTTextLine&&) noexcept;
    TVTTextLine& operator=(TVTTextLine&&) noexcept;

    void Draw(int32_t x, int32_t y) const;

private:
    friend class TVTFont;
    struct Piece {
        uint32_t Offset;  // from the line's start, added to x as the pen is
        std::unique_ptr<TVTSprite> Pixels;
    };
    std::vector<Piece> pieces_;
};

class TVTFont {
public:
    static constexpr int kFontCount = 7;
    static constexpr int kGlyphCount = 96;
    // Entry names in the package and the keys FontIndex accepts, by font index.
    static const std::array<const char*, kFontCount> EntryNames;
    static const std::array<const char*, kFontCount> SelectionKeys;
    // The package a presentation uses when its script names none.
    static constexpr const char* kDefaultPackage = "Res\\Fonts16bit.vtr";

    // Nothing is loaded until a font is first used. PackageName is script data (Windows-1250).
    TVTFont(TVTDDraw* draw, std::string packageName);
    ~TVTFont();
    TVTFont(const TVTFont&) = delete;
    TVTFont& operator=(const TVTFont&) = delete;

    // The engine's font set: the script's package, or the default one when the script names none.
    // The default package missing from the presentation's folder is replaced by the one installed
    // with the player (beside the executable, then in the data folder), so that text shows
    // everywhere; a package of the presentation's own is never replaced: one that cannot be opened
    // is reported when a font is first used, and its fonts draw nothing.
    static std::unique_ptr<TVTFont> CreateFontSet(TVTDDraw* draw, const std::string& scriptPackage);
    // The package name CreateFontSet uses: the script's, as it is; the default package when it
    // exists in the current folder, else its first installed copy that exists (file-system paths),
    // else its name as it was.
    static std::string ChooseFontPackage(const std::string& scriptPackage, const std::vector<std::string>& installed);
    // Where the player's own copy may be: beside the executable, then in the installed data folder.
    static std::vector<std::string> InstalledFontPackages();

    // Exact, case-sensitive match with the selection keys; anything else gives 0.
    static int FontIndex(const std::string& key);
    // The glyph number of a text byte, or -1 when it has none (the blank included).
    static int GlyphNumber(uint8_t byte);

    void SetFont(int index);
    // Draws text with the current font, the first glyph's top-left at (x, y).
    void DrawText(int32_t x, int32_t y, const std::string& text);
    // The text in the current font composed once into pictures of its own (see TVTTextLine).
    TVTTextLine ComposeLine(const std::string& text);
    // The distance DrawText advances over text.
    int32_t TextWidth(const std::string& text);
    int32_t LineHeight();

    // Measured glyph positions of one sheet (fonts 1 to 6).
    struct GlyphTable {
        std::array<int32_t, kGlyphCount> GlyphX{};
        std::array<int32_t, kGlyphCount> GlyphW{};  // 0: not found on the sheet
        int32_t BandCount = 0;
        int32_t LineHeight = 0;
        std::vector<int32_t> BandStart;  // first glyph of each band
    };
    // Measures a sheet: bands of lineHeight rows, glyphs as runs of columns with a non-zero
    // pixel, separated by wholly transparent columns. Stops at the end of the sheet; glyphs not
    // found keep width 0.
    static GlyphTable MeasureGlyphs(const TVTSprite& sheet, int32_t lineHeight);

    TVTDDraw* Draw;
    std::string PackageName;
    uint8_t Current = 0;
    std::array<std::unique_ptr<TVTSprite>, kFontCount> Sheets;
    std::array<GlyphTable, kFontCount> Metrics;

private:
    // Loads the current font's sheet on first use (a failed load is not retried).
    void EnsureLoaded();
    // The glyph's rectangle on the sheet; false when the current font has no such glyph.
    bool GlyphRect(int glyph, TRect& rect) const;
};

}  // namespace quarn
