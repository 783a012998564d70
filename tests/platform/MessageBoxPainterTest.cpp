#include "platform/MessageBoxPainter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarn {
namespace {

// A picture of one colour in a format, with its pixels.
struct Canvas {
    Canvas(int width, int height, PixelFormat format, uint32_t fill = 0)
        : Pixels(size_t(width) * height * format.BytesPerPixel), View{width, height, width * format.BytesPerPixel, nullptr, format} {
        View.Pixels = Pixels.data();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) View.Set(x, y, fill);
    }
    std::vector<uint8_t> Pixels;
    SurfaceView View;
};

std::unique_ptr<MessageBoxPainter> OpenPainter() {
    std::string error;
    auto painter = MessageBoxPainter::Open(error);
    EXPECT_TRUE(painter) << error;
    return painter;
}

int Width(const SystemFont& font, const std::string& text) {
    int w = 0, h = 0;
    font.Measure(text, w, h);
    return w;
}

bool Inside(const TRect& inner, const TRect& outer) {
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right && inner.Bottom <= outer.Bottom;
}

// The box fits its area and holds its lines and button; lines are wrapped to the box, between
// words where they can be, and nothing of the text is lost on the way.
TEST(MessageBoxPainter, LaysTheTextOutInLinesThatFit) {
    auto painter = OpenPainter();
    ASSERT_TRUE(painter);
    std::string error;
    auto font = SystemFont::Open(MessageBoxPainter::FontSpec(), error);
    ASSERT_TRUE(font) << error;
    const std::string longName(120, 'W');
    const struct {
        const char* Name;
        Message Content;
        int Width, Height;
        std::string Joined;  // the lines joined by spaces
        size_t MinLines;
    } cases[] = {
        {"short", {"Üzenet", "Nem létező szekció: B", "", MessageKind::Fatal}, 640, 480, "Nem létező szekció: B", 1},
        {"wrapped", {"", "one two three four five six seven eight nine ten eleven twelve", "", MessageKind::Notice}, 200, 240,
         "one two three four five six seven eight nine ten eleven twelve", 3},
        {"place line", {"Üzenet", "Hibás egész szám effekt paraméter.", "  at show.qrn:9 in [BOUNCE]", MessageKind::Notice},
         640, 480, "Hibás egész szám effekt paraméter.   at show.qrn:9 in [BOUNCE]", 2},
        {"text lines", {"", "first\nsecond", "", MessageKind::Notice}, 320, 240, "first second", 2},
    };
    for (const auto& c : cases) {
        const MessageBoxLayout layout = painter->Layout(c.Content, c.Width, c.Height);
        EXPECT_TRUE(Inside(layout.Box, {0, 0, c.Width, c.Height})) << c.Name;
        EXPECT_TRUE(Inside(layout.Ok, layout.Box)) << c.Name;
        EXPECT_TRUE(Inside(layout.CaptionBar, layout.Box)) << c.Name;
        // Centred.
        EXPECT_LE(std::abs(layout.Box.Left - (c.Width - layout.Box.Right)), 1) << c.Name;
        EXPECT_LE(std::abs(layout.Box.Top - (c.Height - layout.Box.Bottom)), 1) << c.Name;
        EXPECT_GE(layout.Lines.size(), c.MinLines) << c.Name;
        std::string joined;
        for (const std::string& line : layout.Lines) {
            EXPECT_LE(layout.TextX + Width(*font, line), layout.Box.Right) << c.Name << ": " << line;
            joined += (joined.empty() ? "" : " ") + line;
        }
        EXPECT_EQ(joined, c.Joined) << c.Name;
        EXPECT_GE(layout.Ok.Top, layout.TextY + int(layout.Lines.size()) * layout.LineHeight) << c.Name;
    }

    // A word wider than the box is broken between its letters, every piece fitting.
    const MessageBoxLayout broken = painter->Layout({"", "File: " + longName, "", MessageKind::Notice}, 300, 400);
    std::string glued;
    for (const std::string& line : broken.Lines) {
        EXPECT_LE(broken.TextX + Width(*font, line), broken.Box.Right) << line;
        glued += line;
    }
    EXPECT_GT(broken.Lines.size(), 2u);
    EXPECT_EQ(glued, "File:" + longName);

    // Lines beyond the area's height are left out; the box keeps to the area.
    std::string many;
    for (int i = 0; i < 100; ++i) many += "line\n";
    const MessageBoxLayout cut = painter->Layout({"", many, "", MessageKind::Notice}, 320, 240);
    EXPECT_LT(cut.Lines.size(), 100u);
    EXPECT_TRUE(Inside(cut.Box, {0, 0, 320, 240}));
}

// Accented letters come out as themselves: ő is not õ, and the lines are the system font's own
// drawing of the UTF-8 text. In every pixel format the picture around the box stays as it was.
TEST(MessageBoxPainter, DrawsAccentedLettersOverThePicture) {
    auto painter = OpenPainter();
    ASSERT_TRUE(painter);
    std::string error;
    auto font = SystemFont::Open(MessageBoxPainter::FontSpec(), error);
    ASSERT_TRUE(font) << error;
    for (const PixelFormat& format : {PixelFormat::Rgb555(), PixelFormat::Rgb565(), PixelFormat::Bgr24(), PixelFormat::Xrgb8888()}) {
        const uint32_t blue = format.FromRgb(0, 0, 255);
        const Message right{"Üzenet", "Nem létező szekció: B", "", MessageKind::Fatal};
        const Message wrong{"Üzenet", "Nem létezõ szekció: B", "", MessageKind::Fatal};
        const MessageBoxLayout layout = painter->Layout(right, 320, 240);

        Canvas a(320, 240, format, blue), b(320, 240, format, blue), expected(320, 240, format, blue);
        painter->Paint(a.View, right, layout);
        painter->Paint(b.View, wrong, painter->Layout(wrong, 320, 240));
        EXPECT_NE(a.Pixels, b.Pixels) << format.BitsPerPixel;

        MessageBoxLayout withoutText = layout;
        withoutText.Lines.clear();
        painter->Paint(expected.View, right, withoutText);
        ASSERT_EQ(layout.Lines.size(), 1u);
        font->Draw(expected.View, layout.TextX, layout.TextY, 0, 0, 0, "Nem létező szekció: B");
        EXPECT_EQ(a.Pixels, expected.Pixels) << format.BitsPerPixel;

        int changedOutside = 0, changedInside = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                const bool inside = x >= layout.Box.Left && x < layout.Box.Right && y >= layout.Box.Top && y < layout.Box.Bottom;
                (inside ? changedInside : changedOutside) += a.View.Get(x, y) != blue;
            }
        EXPECT_EQ(changedOutside, 0) << format.BitsPerPixel;
        EXPECT_EQ(changedInside, layout.Box.Width() * layout.Box.Height()) << format.BitsPerPixel;
    }
}

}  // namespace
}  // namespace quarn
