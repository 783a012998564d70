// Bitmap fonts: selection keys, glyph numbers, font 0's fixed cells, measured sheets, lazy loading,
// the package fallback, and the default font package the build makes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "ddraw/SpriteFixture.h"
#include "ddraw/Font.h"

namespace quarn::test {
namespace {

constexpr int32_t kW = 120, kH = 40;

TEST(FontKeys, FontIndexIsExactAndCaseSensitive) {
    const std::pair<const char*, int> cases[] = {
        {"CURRIER12", 0}, {"ARIAL14", 1}, {"ARIAL18", 2},    {"ARIAL24", 3},   {"PATYRUS18", 4},
        {"PAPYRUS18", 0}, {"PAPYRUS18WHITE", 5}, {"PAPYRUS24", 6}, {"arial14", 0}, {"", 0}, {"ARIAL14 ", 0},
    };
    for (const auto& [key, index] : cases) EXPECT_EQ(TVTFont::FontIndex(key), index) << key;
}

TEST(FontKeys, GlyphNumbersOfTextBytes) {
    const std::pair<int, int> cases[] = {
        {'0', 0},  {'9', 9},  {'A', 10}, {'Z', 35}, {'a', 36}, {'z', 61}, {'.', 62}, {'=', 75},
        {193, 76}, {213, 81}, {219, 84}, {225, 85}, {245, 90}, {251, 93}, {'%', 94}, {'"', 95},
        {' ', -1}, {'#', -1}, {';', -1}, {'_', -1}, {200, -1}, {0, -1},   {255, -1},
    };
    for (const auto& [byte, glyph] : cases) EXPECT_EQ(TVTFont::GlyphNumber(uint8_t(byte)), glyph) << byte;
}

// Font 0's sheet: 96 cells of 7 x 13, cell g filled with g + 1 except a transparent first row.
std::vector<uint32_t> FixedSheet() {
    std::vector<uint32_t> p(672 * 13);
    for (int32_t y = 1; y < 13; ++y)
        for (int32_t x = 0; x < 672; ++x) p[size_t(y * 672 + x)] = uint32_t(x / 7 + 1);
    return p;
}

TEST(FontFixed, CellsAndAdvances) {
    TempDir dir;
    Screen screen(kW, kH, 16);
    WritePackage("f.vtr", {{"Currier12", 3, 672, 13, RawBytes16(FixedSheet())}});
    TVTFont font(&screen.Draw, "f.vtr");
    screen.Fill(0x7777);
    font.DrawText(10, 0, "A B");
    EXPECT_EQ(font.TextWidth("A B"), 24);
    EXPECT_EQ(font.LineHeight(), 13);
    std::vector<uint32_t> want(kW, 0x7777);
    for (int32_t x = 10; x < 17; ++x) want[size_t(x)] = 11;  // glyph 10 at x = 10
    for (int32_t x = 26; x < 33; ++x) want[size_t(x)] = 12;  // glyph 11 at x = 26
    EXPECT_EQ(screen.Row(5), want);
    EXPECT_EQ(screen.At(10, 0), 0x7777u);  // the transparent row stays
    EXPECT_EQ(screen.At(10, 13), 0x7777u);
    // bytes without glyph advance 8 and draw nothing; "%" and the double quote have glyphs
    const std::pair<const char*, int32_t> widths[] = {{"#;_", 24}, {"\xC8", 8}, {"%\"", 16}, {"", 0}};
    for (const auto& [text, width] : widths) EXPECT_EQ(font.TextWidth(text), width) << text;
    screen.Fill(0x7777);
    font.DrawText(0, 0, "#;_\xC8");
    EXPECT_EQ(screen.Row(5), std::vector<uint32_t>(kW, 0x7777));
}

// A measured sheet: bands of lineHeight rows; glyph g is 1 + g % 4 columns wide with one
// non-zero pixel per column (in varying rows), separated by one or two transparent columns.
struct MeasuredSheet {
    int32_t Width, Height, LineHeight;
    std::vector<uint32_t> Pixels;
    std::vector<int32_t> X, W, Band;  // where each glyph was put
};

MeasuredSheet MakeSheet(int32_t width, int32_t lineHeight, int32_t bands, int glyphs) {
    MeasuredSheet s{width, lineHeight * bands, lineHeight, std::vector<uint32_t>(size_t(width * lineHeight * bands)), {}, {}, {}};
    int32_t x = 0, band = 0;
    for (int g = 0; g < glyphs; ++g) {
        const int32_t w = 1 + g % 4;
        if (x + std::max(w, 2) > width) {
            x = 0;
            ++band;
        }
        EXPECT_LT(band, bands) << "the test sheet is too small";
        for (int32_t c = 0; c < w; ++c) {
            const int32_t y = band * lineHeight + (c + g) % lineHeight;
            s.Pixels[size_t(y * width + x + c)] = uint32_t(g + 1);
        }
        s.X.push_back(x);
        s.W.push_back(w);
        s.Band.push_back(band);
        x += w + (g % 5 == 4 ? 2 : 1);
    }
    return s;
}

TEST(FontMeasured, EveryGlyphIsFoundWhereItWasPut) {
    struct Case {
        int index;
        int32_t width, lineHeight, bands;
    } cases[] = {{1, 200, 10, 2}, {3, 250, 16, 2}, {6, 140, 9, 3}};
    for (const Case& c : cases) {
        TempDir dir;
        Screen screen(kW, kH, 16);
        const MeasuredSheet sheet = MakeSheet(c.width, c.lineHeight, c.bands, 96);
        WritePackage("f.vtr", {{TVTFont::EntryNames[size_t(c.index)], 3, sheet.Width, sheet.Height, RawBytes16(sheet.Pixels)}});
        TVTFont font(&screen.Draw, "f.vtr");
        font.SetFont(c.index);
        EXPECT_EQ(font.LineHeight(), c.lineHeight) << c.index;  // a half, or a third for font 6
        const TVTFont::GlyphTable& t = font.Metrics[size_t(c.index)];
        for (int g = 0; g < 96; ++g) {
            EXPECT_EQ(t.GlyphX[size_t(g)], sheet.X[size_t(g)]) << c.index << " glyph " << g;
            EXPECT_EQ(t.GlyphW[size_t(g)], sheet.W[size_t(g)]) << c.index << " glyph " << g;
        }
        // Each glyph draws from its own band: its one pixel in its first column lands where it was put.
        for (int g : {0, 50, 95}) {
            const std::string text(1, "0o\""[g == 0 ? 0 : g == 50 ? 1 : 2]);
            ASSERT_EQ(TVTFont::GlyphNumber(uint8_t(text[0])), g);
            screen.Fill(0);
            font.DrawText(3, 2, text);
            EXPECT_EQ(screen.At(3, 2 + g % c.lineHeight), uint32_t(g + 1)) << c.index << " glyph " << g;
            EXPECT_EQ(font.TextWidth(text), sheet.W[size_t(g)] + 1);
        }
    }
}

// Lines drawn where they are clipped on every side, and lines long enough to be composed in
// several pieces, against their glyphs copied one by one from the sheet to where the pen puts them.
TEST(FontMeasured, ALineDrawsEachGlyphWhereThePenPutsItClippedAtEveryEdge) {
    TempDir dir;
    Screen screen(kW, kH, 16);
    const MeasuredSheet sheet = MakeSheet(200, 10, 2, 96);
    WritePackage("f.vtr", {{"Arial18", 3, sheet.Width, sheet.Height, RawBytes16(sheet.Pixels)}});
    TVTFont font(&screen.Draw, "f.vtr");
    font.SetFont(2);
    const std::string text = "Ab0 #zZ\"a";  // the blank and # have no glyph
    std::string longLine;
    for (int i = 0; i < 900; ++i) longLine += "0aZ# o\""[i % 7];
    const int32_t longWidth = font.TextWidth(longLine);
    ASSERT_GT(longWidth, 4200);
    const struct Case {
        std::string text;
        int32_t x, y;
    } cases[] = {
        {text, 3, 2},  {text, -6, 5},          {text, kW - 12, kH - 6},  {text, 30, -7},
        {text, kW, 0}, {text, -200, 0},        {longLine, 5, 4},         {longLine, -1990, 4},
        {longLine, -2100, 30}, {longLine, 60 - longWidth, 0},
    };
    for (const Case& c : cases) {
        screen.Fill(0x7777);
        std::vector<uint32_t> want(size_t(kW) * kH, 0x7777);
        int64_t pen = c.x;
        for (const char ch : c.text) {
            const int g = TVTFont::GlyphNumber(uint8_t(ch));
            if (g < 0) {
                pen += 8;
                continue;
            }
            for (int32_t col = 0; col < sheet.W[size_t(g)]; ++col)
                for (int32_t row = 0; row < sheet.LineHeight; ++row) {
                    const uint32_t p = sheet.Pixels[size_t((sheet.Band[size_t(g)] * sheet.LineHeight + row) * sheet.Width +
                                                           sheet.X[size_t(g)] + col)];
                    const int64_t tx = pen + col, ty = int64_t(c.y) + row;
                    if (p != 0 && tx >= 0 && tx < kW && ty >= 0 && ty < kH) want[size_t(ty * kW + tx)] = p;
                }
            pen += sheet.W[size_t(g)] + 1;
        }
        font.DrawText(c.x, c.y, c.text);
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                ASSERT_EQ(screen.At(x, y), want[size_t(y * kW + x)])
                    << c.text.size() << " bytes at " << c.x << "," << c.y << ": pixel " << x << "," << y;
    }
}

TEST(FontMeasured, ASheetWithFewerGlyphsStopsAtItsEnd) {
    TempDir dir;
    Screen screen(kW, kH, 16);
    const MeasuredSheet sheet = MakeSheet(100, 10, 2, 40);
    WritePackage("f.vtr", {{"Arial18", 3, sheet.Width, sheet.Height, RawBytes16(sheet.Pixels)}});
    TVTFont font(&screen.Draw, "f.vtr");
    font.SetFont(2);
    EXPECT_EQ(font.TextWidth("0"), 2);          // glyph 0 is on the sheet
    EXPECT_EQ(font.TextWidth("z%"), 16);        // glyphs 61 and 94 are not: no glyph, 8 each
    EXPECT_EQ(font.Metrics[2].GlyphW[39], sheet.W[39]);
    EXPECT_EQ(font.Metrics[2].GlyphW[40], 0);
    font.DrawText(0, 0, "z%");                  // nothing to draw, nothing read past the sheet
}

// A sheet whose frame size claims far more than its pixels (here none at all) has nothing to
// measure: its font has no glyphs, found at once, and draws nothing.
TEST(FontMeasured, ASheetWithoutPixelsHasNoGlyphs) {
    TempDir dir;
    Screen screen(kW, kH, 16);
    WritePackage("f.vtr", {{"Arial18", 4, 0, 0, {}, 0x7FFFFFFF, 0x7FFFFFFF}});
    TVTFont font(&screen.Draw, "f.vtr");
    font.SetFont(2);
    EXPECT_EQ(font.TextWidth("A0z"), 24);
    EXPECT_EQ(font.Metrics[2].GlyphW, decltype(font.Metrics[2].GlyphW){});
    screen.Fill(0x7777);
    font.DrawText(0, 0, "A0z");
    EXPECT_EQ(screen.Row(0), std::vector<uint32_t>(kW, 0x7777));
}

TEST(FontLoading, SheetsLoadOnFirstUseAndFailuresAreNotRetried) {
    TempDir dir;
    Screen screen(kW, kH, 16);
    WritePackage("f.vtr", {{"Currier12", 3, 672, 13, RawBytes16(FixedSheet())}});
    TVTFont font(&screen.Draw, "f.vtr");
    for (const auto& sheet : font.Sheets) EXPECT_EQ(sheet, nullptr);
    EXPECT_EQ(font.LineHeight(), 13);  // font 0's height needs no sheet
    EXPECT_EQ(font.Sheets[0], nullptr);
    EXPECT_EQ(font.TextWidth("A"), 8);
    EXPECT_NE(font.Sheets[0], nullptr);
    font.SetFont(TVTFont::FontIndex("ARIAL24"));  // not in this package
    testing::internal::CaptureStderr();
    font.DrawText(0, 0, "Hello");
    font.DrawText(0, 0, "Hello");
    EXPECT_EQ(font.TextWidth("Hi"), 16);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string report = "Arial24 resource not found! (ReadByName, ReadByNumber)";
    ASSERT_NE(err.find(report), std::string::npos) << err;
    EXPECT_EQ(err.find(report, err.find(report) + 1), std::string::npos) << "reported twice: " << err;
    for (int i : {1, 2, 4, 5, 6}) EXPECT_EQ(font.Sheets[size_t(i)], nullptr) << i;
}

TEST(FontLoading, ThePackageFallsBackToTheInstalledCopy) {
    TempDir dir;
    std::filesystem::create_directories("exe/Res");
    std::filesystem::create_directories("data/Res");
    std::ofstream("data/Res/Fonts16bit.vtr") << "x";
    std::ofstream("mine.vtr") << "x";
    const std::vector<std::string> installed = {"exe/Res/Fonts16bit.vtr", "data/Res/Fonts16bit.vtr"};
    struct Case {
        const char* script;
        bool localDefault;  // the presentation's folder has Res/Fonts16bit.vtr
        std::string want;
    } cases[] = {
        {"", false, "data/Res/Fonts16bit.vtr"},
        {"", true, "Res\\Fonts16bit.vtr"},
        {"mine.vtr", false, "mine.vtr"},
        {"MINE.VTR", false, "MINE.VTR"},  // found through ResolvePath
        {"gone.vtr", false, "gone.vtr"},  // the script's own package is never replaced
        {"RES\\FONTS16BIT.VTR", false, "data/Res/Fonts16bit.vtr"},  // the default, named by the script
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all("Res");
        if (c.localDefault) {
            std::filesystem::create_directories("Res");
            std::ofstream("Res/Fonts16bit.vtr") << "x";
        }
        EXPECT_EQ(TVTFont::ChooseFontPackage(c.script, installed), c.want) << c.script;
    }
    std::filesystem::remove("data/Res/Fonts16bit.vtr");
    EXPECT_EQ(TVTFont::ChooseFontPackage("", installed), "Res\\Fonts16bit.vtr");  // nothing anywhere
}

// The package the build makes: every sheet measures to all 96 glyphs in order, in both 16-bit
// layouts (a glyph pixel that became 0 would split a glyph and shift every later one).
TEST(DefaultFontPackage, EverySheetHoldsAll96GlyphsInOrder) {
    const std::string package = std::string(QUARN_BUILD_DIR) + "/Res/Fonts16bit.vtr";
    ASSERT_TRUE(std::filesystem::exists(package)) << package;
    std::map<int32_t, std::vector<size_t>> opaquePixels;  // per format, per font
    for (int32_t bits : {16, 15}) {
        Screen screen(640, 480, bits);
        TVTFont font(&screen.Draw, package);
        for (int index = 0; index < TVTFont::kFontCount; ++index) {
            font.SetFont(index);
            EXPECT_GT(font.TextWidth("0"), 1) << index;
            const TVTSprite* sheet = font.Sheets[size_t(index)].get();
            ASSERT_TRUE(sheet && sheet->Loaded) << TVTFont::EntryNames[size_t(index)];
            size_t opaque = 0;
            for (int32_t y = 0; y < sheet->Height; ++y)
                for (int32_t x = 0; x < sheet->Width; ++x) opaque += sheet->GetPixel(x, y) != 0;
            opaquePixels[bits].push_back(opaque);
            if (index == 0) {
                EXPECT_GE(sheet->Width, 672);
                EXPECT_EQ(sheet->Height, 13);
                for (int g = 0; g < 96; ++g) {
                    bool inked = false;
                    for (int32_t y = 0; y < 13; ++y)
                        for (int32_t x = 7 * g; x < 7 * g + 7; ++x) inked |= sheet->GetPixel(x, y) != 0;
                    EXPECT_TRUE(inked) << "Currier12 glyph " << g;
                }
                continue;
            }
            const TVTFont::GlyphTable& t = font.Metrics[size_t(index)];
            int32_t lastBand = 0, lastEnd = -1;
            for (int g = 0; g < 96; ++g) {
                ASSERT_GT(t.GlyphW[size_t(g)], 0) << TVTFont::EntryNames[size_t(index)] << " glyph " << g << " bits " << bits;
                int32_t band = 0;
                for (int32_t b = 1; b < t.BandCount; ++b)
                    if (t.BandStart[size_t(b)] <= g) band = b;
                if (band != lastBand) lastEnd = -1;
                EXPECT_GT(t.GlyphX[size_t(g)], lastEnd) << TVTFont::EntryNames[size_t(index)] << " glyph " << g;
                lastBand = band;
                lastEnd = t.GlyphX[size_t(g)] + t.GlyphW[size_t(g)] - 1;
            }
            // Nothing after glyph 95: the rest of its band and the bands below are transparent.
            const int32_t lh = t.LineHeight;
            for (int32_t y = lastBand * lh; y < sheet->Height; ++y)
                for (int32_t x = y < (lastBand + 1) * lh ? lastEnd + 1 : 0; x < sheet->Width; ++x)
                    ASSERT_EQ(sheet->GetPixel(x, y), 0u) << TVTFont::EntryNames[size_t(index)] << " (" << x << "," << y << ")";
        }
    }
    // No glyph pixel turns transparent in either layout.
    EXPECT_EQ(opaquePixels[15], opaquePixels[16]);
}

}  // namespace
}  // namespace quarn::test
