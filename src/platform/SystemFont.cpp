/*
 * Measures and draws text with a system font that fontconfig picks and FreeType renders. Open
 * matches the family and weight to a font file, then sizes the face either so its Windows cell
 * spans a given pixel height or from points and resolution, and keeps the ascent and line height
 * in pixels. Measure, Draw and RenderCoverage all render glyphs one at a time through Impl, so
 * they share the face's single glyph slot and the same pen advance.
 */
#include "platform/SystemFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <vector>

#include "platform/Cp1250.h"

namespace quarn {

// ascender and lineHeight are in pixels; emboldenBySelf is set when bold was asked for but the
// matched face is lighter than bold.
struct SystemFont::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::string path;
    int ascender = 0;
    int lineHeight = 0;
    bool emboldenBySelf = false;

    ~Impl() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }

    // Loads and renders one glyph; false when the face cannot.
    bool Render(uint32_t cp) const {
        // A code point the face lacks gets glyph index 0, its missing-glyph shape, which is still
        // loaded and drawn.
        const FT_UInt index = FT_Get_Char_Index(face, cp);
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return false;
        if (emboldenBySelf && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
            FT_Outline_Embolden(&face->glyph->outline, face->size->metrics.x_ppem * 2);
        return FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0;
    }

    // Calls put(px, py, coverage) for every covered pixel of text whose box has its top-left at
    // (x, y), for px in 0..width-1 and py in 0..height-1 only.
    template <class Put>
    void Cover(int x, int y, const std::string& text, int width, int height, Put put) const {
        // The pen runs in 26.6 fixed point: x = 10 starts it at 640, and advances add fractions of
        // a pixel that each glyph's left edge rounds down.
        long penX = static_cast<long>(x) << 6;
        const int baseline = y + ascender;
        for (uint32_t cp : Utf8ToCodePoints(text)) {
            if (!Render(cp)) continue;
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& bm = slot->bitmap;
            const int left = static_cast<int>(penX >> 6) + slot->bitmap_left;
            const int top = baseline - slot->bitmap_top;
            for (unsigned row = 0; row < bm.rows; ++row) {
                const int py = top + static_cast<int>(row);
                if (py < 0 || py >= height) continue;
                for (unsigned col = 0; col < bm.width; ++col) {
                    const int px = left + static_cast<int>(col);
                    if (px < 0 || px >= width) continue;
                    const int coverage = bm.buffer[row * bm.pitch + col];
                    if (coverage != 0) put(px, py, coverage);
                }
            }
            penX += slot->advance.x;
        }
    }
};

namespace {

// The face's cell (ascent plus descent) in font units: the OS/2 table's Windows metrics where the
// face has them, as the old system's font mapper measured, else the face's own.
long CellUnits(FT_Face face) {
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)))
        if (os2->usWinAscent + os2->usWinDescent > 0) return os2->usWinAscent + os2->usWinDescent;
    return face->ascender - face->descender;
}

// The ascent is measured from the same source as CellUnits, so the two stay consistent with each
// other.
long AscentUnits(FT_Face face) {
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)))
        if (os2->usWinAscent + os2->usWinDescent > 0) return os2->usWinAscent;
    return face->ascender;
}

}  // namespace

SystemFont::SystemFont(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SystemFont::~SystemFont() = default;


std::unique_ptr<SystemFont> SystemFont::Open(const SystemFontSpec& spec, std::string& error) {
    auto impl = std::make_unique<Impl>();
    // fontconfig substitutes a face for names it does not know, as the old font mapper did.
    if (!FcInit()) {
        error = "fontconfig cannot start";
        return nullptr;
    }
    // The pattern starts empty and gets the family, the weight and a scalable-only request; the
    // configuration and default substitutions fill in the rest before matching.
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(""));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(spec.Family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, spec.Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) {
        error = "no font matches \"" + spec.Family + "\"";
        return nullptr;
    }
    FcChar8* file = nullptr;
    int faceIndex = 0;
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetString(match, FC_FILE, 0, &file);
    FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex);
    // The matched weight is read so that a regular face picked for a bold request can be
    // emboldened in Render.
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    if (file) impl->path = reinterpret_cast<const char*>(file);
    FcPatternDestroy(match);
    if (impl->path.empty()) {
        error = "no font file for \"" + spec.Family + "\"";
        return nullptr;
    }
    if (FT_Init_FreeType(&impl->library) != 0 || FT_New_Face(impl->library, impl->path.c_str(), faceIndex, &impl->face) != 0) {
        error = "cannot load font " + impl->path;
        return nullptr;
    }
    impl->emboldenBySelf = spec.Bold && weight < FC_WEIGHT_BOLD;
    // For CellHeight 16, units_per_EM 2048 and a cell of 2400 units, the char size is
    // 16*64*2048/2400 = 873 in 26.6, about 13.6 pixels per em. A zero CellHeight or a non-scalable
    // face uses Points at PixelsPerInch instead.
    const long cell = spec.CellHeight > 0 && FT_IS_SCALABLE(impl->face) ? CellUnits(impl->face) : 0;
    // A cell height sets the em so that the cell spans exactly that many pixels (26.6 points at 72
    // per inch are pixels).
    const FT_Error sized =
        cell > 0 ? FT_Set_Char_Size(impl->face, 0, spec.CellHeight * 64L * impl->face->units_per_EM / cell, 72, 72)
                 : FT_Set_Char_Size(impl->face, 0, spec.Points * 64, spec.PixelsPerInch, spec.PixelsPerInch);
    if (sized != 0) {
        error = "cannot size font " + impl->path;
        return nullptr;
    }
    if (cell > 0) {
        // Rounded to the nearest pixel: an ascent of 1900 in a 2400-unit cell at 16 pixels gives
        // (30400 + 1200) / 2400 = 13.
        impl->ascender = static_cast<int>((AscentUnits(impl->face) * spec.CellHeight + cell / 2) / cell);
        impl->lineHeight = spec.CellHeight;
    } else {
        const auto& m = impl->face->size->metrics;
        // Size metrics are in 26.6 and the descender is negative; adding 63 before the shift
        // rounds up, so 14.1 pixels become 15.
        impl->ascender = static_cast<int>((m.ascender + 63) >> 6);
        impl->lineHeight = static_cast<int>((m.ascender - m.descender + 63) >> 6);
    }
    return std::unique_ptr<SystemFont>(new SystemFont(std::move(impl)));
}

void SystemFont::Measure(const std::string& text, int& width, int& height) const {
    long advance = 0;
    for (uint32_t cp : Utf8ToCodePoints(text))
        if (impl_->Render(cp)) advance += impl_->face->glyph->advance.x;
    width = static_cast<int>((advance + 63) >> 6);
    height = impl_->lineHeight;
}

void SystemFont::Draw(const SurfaceView& target, int x, int y, uint8_t r, uint8_t g, uint8_t b,
                      const std::string& text) const {
    const int colour[3] = {b, g, r};
    impl_->Cover(x, y, text, target.Width, target.Height, [&](int px, int py, int coverage) {
        uint8_t d[3];
        target.Format.ToRgb(target.Get(px, py), d[2], d[1], d[0]);
        uint8_t o[3];
        // Each channel mixes text and background by coverage/255, rounded: white at coverage 128
        // over black gives (255*128 + 127)/255 = 128.
        for (int c = 0; c < 3; ++c) o[c] = static_cast<uint8_t>((colour[c] * coverage + d[c] * (255 - coverage) + 127) / 255);
        target.Set(px, py, target.Format.FromRgb(o[2], o[1], o[0]));
    });
}

AlphaPicture SystemFont::RenderCoverage(const std::string& text, uint8_t r, uint8_t g, uint8_t b) const {
    AlphaPicture picture;
    Measure(text, picture.Width, picture.Height);
    // Text with no width gives a picture with no pixels, although Height still holds the line
    // height.
    if (picture.Width <= 0) {
        picture.Width = 0;
        return picture;
    }
    const uint32_t rgb = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    // Every pixel starts as the text colour at alpha 0, so uncovered pixels are transparent but
    // keep the colour.
    picture.Pixels.assign(static_cast<size_t>(picture.Width) * picture.Height, rgb);
    // Glyphs that touch keep the stronger coverage where they overlap.
    impl_->Cover(0, 0, text, picture.Width, picture.Height, [&](int px, int py, int coverage) {
        uint32_t& p = picture.Pixels[static_cast<size_t>(py) * picture.Width + px];
        p = std::max(p >> 24, static_cast<uint32_t>(coverage)) << 24 | rgb;
    });
    return picture;
}

}  // namespace quarn
