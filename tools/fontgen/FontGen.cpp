// quarn-fontgen: renders the seven glyph sheets of the default font package from free fonts and
// writes them as a resource package.
//
// Each sheet is a 24-bit picture entry, so every display format converts it exactly. Pixel value 0
// is transparent: glyph pixels blend from a dark edge colour (never below 8 in every channel at
// once, so no pixel becomes 0 in 5-5-5 or 5-6-5) to the font's colour by their coverage.
// Font 0 has fixed 7 x 13 cells; the other sheets are bands of LineHeight rows with the glyphs in
// glyph-number order, each a run of columns holding ink, separated by one transparent column.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ddraw/Font.h"
#include "media/picture/Picture.h"
#include "media/package/Resource.h"
#include "pack/PackageWriter.h"
#include "platform/Cp1250.h"

namespace quarn::fontgen {
namespace {

struct Rgb {
    uint8_t R, G, B;
};

struct SheetSpec {
    const char* Entry;
    const char* Family;    // fontconfig pattern of the face
    const char* Fallback;  // face for characters the first one lacks
    int PixelSize;         // 0: the largest that fits font 0's cells
    Rgb Core, Edge;
    int Bands;             // 0: font 0's fixed cells
};

// Arial-metric sans for the Arial sizes, a monospace face for the fixed cells, a cursive face for
// the Papyrus fonts; sizes are the names' points at 96 pixels per inch.
const SheetSpec kSheets[] = {
    {"Currier12", "Liberation Mono", "DejaVu Sans Mono", 0, {235, 235, 235}, {40, 40, 40}, 0},
    {"Arial14", "Liberation Sans", "DejaVu Sans", 19, {255, 255, 255}, {40, 40, 48}, 2},
    {"Arial18", "Liberation Sans", "DejaVu Sans", 24, {255, 255, 255}, {40, 40, 48}, 2},
    {"Arial24", "Liberation Sans", "DejaVu Sans", 32, {255, 255, 255}, {40, 40, 48}, 2},
    {"Papyrus18", "Kaushan Script", "DejaVu Serif:italic", 24, {96, 56, 24}, {40, 24, 16}, 2},
    {"Papyrus18white", "Kaushan Script", "DejaVu Serif:italic", 24, {255, 255, 255}, {48, 40, 32}, 2},
    {"Papyrus24", "Kaushan Script", "DejaVu Serif:italic", 32, {96, 56, 24}, {40, 24, 16}, 3},
};

constexpr int kCellWidth = 7, kCellHeight = 13;
// Coverage below this stays transparent, so glyphs keep clean outlines over any background.
constexpr int kInkThreshold = 56;

// The code point of each glyph number, from the same table the fonts read text with.
std::vector<uint32_t> GlyphCodePoints() {
    std::vector<uint32_t> cps(TVTFont::kGlyphCount, 0);
    for (int b = 1; b < 256; ++b) {
        const int g = TVTFont::GlyphNumber(uint8_t(b));
        if (g >= 0) cps[size_t(g)] = Utf8ToCodePoints(Cp1250ToUtf8(std::string(1, char(b))))[0];
    }
    return cps;
}

class FreeType {
public:
    FreeType() {
        if (FT_Init_FreeType(&lib_) != 0) throw std::runtime_error("FreeType cannot start");
    }
    ~FreeType() { FT_Done_FreeType(lib_); }
    FreeType(const FreeType&) = delete;
    FreeType& operator=(const FreeType&) = delete;
    FT_Library Get() const { return lib_; }

private:
    FT_Library lib_ = nullptr;
};

// A coverage bitmap placed relative to the pen: Left columns right of it, Top rows above the baseline.
struct Coverage {
    int Width = 0, Height = 0, Left = 0, Top = 0, Advance = 0;
    std::vector<uint8_t> Values;
};

class Face {
public:
    Face(const FreeType& ft, const std::string& pattern, int pixelSize) {
        path_ = Match(pattern);
        if (FT_New_Face(ft.Get(), path_.c_str(), index_, &face_) != 0) throw std::runtime_error("cannot load " + path_);
        SetPixelSize(pixelSize);
    }
    ~Face() { FT_Done_Face(face_); }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    void SetPixelSize(int px) {
        if (FT_Set_Pixel_Sizes(face_, 0, FT_UInt(px)) != 0) throw std::runtime_error("cannot size " + path_);
    }
    bool Has(uint32_t cp) const { return FT_Get_Char_Index(face_, cp) != 0; }
    int Ascender() const { return int((face_->size->metrics.ascender + 63) >> 6); }
    int Descender() const { return int((-face_->size->metrics.descender + 63) >> 6); }
    const std::string& Path() const { return path_; }

    Coverage Render(uint32_t cp) const {
        if (FT_Load_Char(face_, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0)
            throw std::runtime_error("cannot render U+" + std::to_string(cp) + " from " + path_);
        const FT_GlyphSlot slot = face_->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        Coverage c{int(bm.width), int(bm.rows), slot->bitmap_left, slot->bitmap_top, int((slot->advance.x + 32) >> 6), {}};
        c.Values.resize(size_t(c.Width) * c.Height);
        for (int y = 0; y < c.Height; ++y)
            for (int x = 0; x < c.Width; ++x) c.Values[size_t(y * c.Width + x)] = bm.buffer[y * bm.pitch + x];
        return c;
    }

private:
    std::string Match(const std::string& pattern) {
        FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
        FcConfigSubstitute(nullptr, p, FcMatchPattern);
        FcDefaultSubstitute(p);
        FcResult result;
        FcPattern* match = FcFontMatch(nullptr, p, &result);
        FcPatternDestroy(p);
        if (!match) throw std::runtime_error("no font matches " + pattern);
        FcChar8* file = nullptr;
        FcPatternGetString(match, FC_FILE, 0, &file);
        FcPatternGetInteger(match, FC_INDEX, 0, &index_);
        std::string path = file ? reinterpret_cast<const char*>(file) : "";
        FcPatternDestroy(match);
        if (path.empty()) throw std::runtime_error("no font file for " + pattern);
        return path;
    }

    FT_Face face_ = nullptr;
    std::string path_;
    int index_ = 0;
};

// A sheet under construction: coverage per pixel (0 = transparent).
struct Canvas {
    int Width, Height;
    std::vector<uint8_t> Ink;
    Canvas(int w, int h) : Width(w), Height(h), Ink(size_t(w) * h, 0) {}
    // Draws c with its pen at (penX, baseline), clipped to [x0, x1) x [y0, y1).
    void Put(const Coverage& c, int penX, int baseline, int x0, int x1, int y0, int y1) {
        for (int y = 0; y < c.Height; ++y)
            for (int x = 0; x < c.Width; ++x) {
                const int px = penX + c.Left + x, py = baseline - c.Top + y;
                if (px < x0 || px >= x1 || py < y0 || py >= y1) continue;
                uint8_t& d = Ink[size_t(py * Width + px)];
                d = std::max(d, c.Values[size_t(y * c.Width + x)]);
            }
    }
};

// The columns of c that hold ink above the threshold, as [first, last]; false when none.
bool InkColumns(const Coverage& c, int& first, int& last) {
    first = c.Width;
    last = -1;
    for (int y = 0; y < c.Height; ++y)
        for (int x = 0; x < c.Width; ++x)
            if (c.Values[size_t(y * c.Width + x)] >= kInkThreshold) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return last >= first;
}

// Keeps only ink above the threshold, and bridges columns without ink inside a glyph (the gap
// of a double quote) with one faint pixel on the glyph's top row, so each glyph is one run.
Coverage Tidy(Coverage c, int bandTopFromBaseline, int bandHeight) {
    for (auto& v : c.Values)
        if (v < kInkThreshold) v = 0;
    int first, last;
    if (!InkColumns(c, first, last)) throw std::runtime_error("a glyph without ink");
    // Rows of the band only: ink cut off by the band must not leave an empty column either.
    const int rowLo = std::max(0, c.Top - bandTopFromBaseline);
    const int rowHi = std::min(c.Height, c.Top - bandTopFromBaseline + bandHeight);
    int topRow = rowHi;
    for (int y = rowLo; y < rowHi && topRow == rowHi; ++y)
        for (int x = first; x <= last; ++x)
            if (c.Values[size_t(y * c.Width + x)]) {
                topRow = y;
                break;
            }
    if (topRow == rowHi) throw std::runtime_error("a glyph outside its band");
    for (int x = first; x <= last; ++x) {
        bool inked = false;
        for (int y = rowLo; y < rowHi && !inked; ++y) inked = c.Values[size_t(y * c.Width + x)] != 0;
        if (!inked) c.Values[size_t(topRow * c.Width + x)] = kInkThreshold;
    }
    return c;
}

std::vector<uint8_t> Colourize(const Canvas& canvas, Rgb core, Rgb edge) {
    std::vector<uint8_t> bgr(canvas.Ink.size() * 3, 0);
    for (size_t i = 0; i < canvas.Ink.size(); ++i) {
        const int a = canvas.Ink[i];
        if (a == 0) continue;
        auto mix = [a](uint8_t e, uint8_t c) { return uint8_t((e * (255 - a) + c * a + 127) / 255); };
        const uint8_t r = mix(edge.R, core.R), g = mix(edge.G, core.G), b = mix(edge.B, core.B);
        // Transparent after conversion when every channel loses all its bits (5-bit: below 8).
        if (r < 8 && g < 8 && b < 8) throw std::runtime_error("a glyph colour would become transparent");
        bgr[i * 3] = b;
        bgr[i * 3 + 1] = g;
        bgr[i * 3 + 2] = r;
    }
    return bgr;
}

// The face that has cp: the sheet's own, else its fallback.
const Face& FaceFor(const Face& primary, const Face& fallback, uint32_t cp) {
    if (primary.Has(cp)) return primary;
    if (fallback.Has(cp)) return fallback;
    throw std::runtime_error("no face has U+" + std::to_string(cp));
}

Canvas FixedSheet(const SheetSpec& spec, const FreeType& ft) {
    Face face(ft, spec.Family, 8), fallback(ft, spec.Fallback, 8);
    // The largest size whose line and advance fit the 7 x 13 cells.
    int px = 8;
    for (int s = 8; s <= 16; ++s) {
        face.SetPixelSize(s);
        if (face.Ascender() + face.Descender() > kCellHeight || face.Render('M').Advance > kCellWidth) break;
        px = s;
    }
    face.SetPixelSize(px);
    fallback.SetPixelSize(px);
    Canvas canvas(TVTFont::kGlyphCount * kCellWidth, kCellHeight);
    const int baseline = face.Ascender();
    const std::vector<uint32_t> cps = GlyphCodePoints();
    for (int g = 0; g < TVTFont::kGlyphCount; ++g) {
        const Face& f = FaceFor(face, fallback, cps[size_t(g)]);
        Coverage c = f.Render(cps[size_t(g)]);
        for (auto& v : c.Values)
            if (v < kInkThreshold) v = 0;
        const int x0 = g * kCellWidth;
        canvas.Put(c, x0 + (kCellWidth - c.Advance) / 2, baseline, x0, x0 + kCellWidth, 0, kCellHeight);
    }
    return canvas;
}

Canvas MeasuredSheet(const SheetSpec& spec, const FreeType& ft) {
    Face face(ft, spec.Family, spec.PixelSize), fallback(ft, spec.Fallback, spec.PixelSize);
    const int ascender = std::max(face.Ascender(), fallback.Ascender());
    const int lineHeight = ascender + std::max(face.Descender(), fallback.Descender());
    const std::vector<uint32_t> cps = GlyphCodePoints();
    std::vector<Coverage> glyphs;
    std::vector<int> first(cps.size()), width(cps.size());
    int total = 0;
    for (size_t g = 0; g < cps.size(); ++g) {
        glyphs.push_back(Tidy(FaceFor(face, fallback, cps[g]).Render(cps[g]), ascender, lineHeight));
        int last;
        InkColumns(glyphs[g], first[g], last);
        width[g] = last - first[g] + 1;
        total += width[g] + 1;
    }
    // Widen the sheet until the glyphs fit its bands. A glyph may stand at x when x + its width
    // and x + 2 stay within the sheet, which is where the glyph measure looks for the next one.
    for (int sheetWidth = total / spec.Bands + 2;; sheetWidth += 4) {
        std::vector<int> gx(glyphs.size()), band(glyphs.size());
        int x = 0, b = 0;
        for (size_t g = 0; g < glyphs.size(); ++g) {
            if (x + std::max(width[g], 2) > sheetWidth) {
                x = 0;
                ++b;
            }
            gx[g] = x;
            band[g] = b;
            x += width[g] + 1;
        }
        if (b >= spec.Bands) continue;
        Canvas canvas(sheetWidth, lineHeight * spec.Bands);
        for (size_t g = 0; g < glyphs.size(); ++g) {
            const int top = band[g] * lineHeight;
            canvas.Put(glyphs[g], gx[g] - glyphs[g].Left - first[g], top + ascender, gx[g], gx[g] + width[g], top,
                       top + lineHeight);
        }
        return canvas;
    }
}

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Run(const std::string& output) {
    FcInit();
    FreeType ft;
    PackageWriter writer;
    const std::filesystem::path folder = std::filesystem::path(output).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder);
    const std::string scratch = output + ".sheet.bmp";
    for (const SheetSpec& spec : kSheets) {
        const Canvas canvas = spec.Bands == 0 ? FixedSheet(spec, ft) : MeasuredSheet(spec, ft);
        const std::vector<uint8_t> bgr = Colourize(canvas, spec.Core, spec.Edge);
        if (!WriteBmp24(scratch, canvas.Width, canvas.Height, bgr.data()))
            throw std::runtime_error("cannot write " + scratch);
        TVTResourceHeader h;
        SetEntryName(h, spec.Entry);
        h.Kind = 1;
        h.BitCount = 24;
        h.Width = h.DisplayWidth = canvas.Width;
        h.Height = h.DisplayHeight = canvas.Height;
        writer.Add(h, ReadAll(scratch), false);
    }
    std::filesystem::remove(scratch);
    if (!writer.Write(output)) throw std::runtime_error("cannot write " + output);
    return 0;
}

}  // namespace
}  // namespace quarn::fontgen

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quarn-fontgen OUTPUT.vtr\n");
        return 2;
    }
    try {
        return quarn::fontgen::Run(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quarn-fontgen: %s\n", e.what());
        return 1;
    }
}
