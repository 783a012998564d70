// quarn-demo-art: paints the pictures of the bundled demo, synthesises its sounds and builds its 3D
// objects, and writes them as BMP, WAV and mesh files into the folder given on the command line.
// Everything is computed, so the demo needs no binary sources.
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <numbers>
#include <string>

#include "Canvas.h"
#include "Objects3D.h"
#include "Sounds.h"

namespace quarn::demoart {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A repeatable pseudo-random number in [0, 1) for integer n.
float Hash(uint32_t n) {
    // The input is mixed with shifts, xors and multiplies; the same n always gives the same value,
    // so every run paints identical pictures.
    n = (n ^ 61u) ^ (n >> 16);
    n *= 9u;
    n ^= n >> 4;
    n *= 0x27d4eb2du;
    n ^= n >> 15;
    // The low 24 bits divided by 2^24 give a value in [0, 1) that a float represents exactly.
    return float(n & 0xFFFFFF) / float(0x1000000);
}

// A smooth ridge line: a few sine waves summed.
float Ridge(float x, float base, float amplitude, float seed) {
    // The weights add up to 1, so the line stays within base ± amplitude; base 330 and amplitude
    // 40 keep it between y 290 and y 370.
    return base - amplitude * (0.55f * std::sin(x * 0.011f + seed) + 0.3f * std::sin(x * 0.027f + seed * 2.1f) +
                               0.15f * std::sin(x * 0.071f + seed * 3.7f));
}

Canvas Sky() {
    Canvas c(640, 480);
    const Colour night{8, 10, 38}, violet{70, 36, 104}, dusk{236, 122, 84};
    // The sky goes from night to violet over the top 250 rows, then from violet to dusk, reached
    // at y 360 and held below that.
    c.Fill([&](float, float y) { return y < 250 ? Mix(night, violet, y / 250) : Mix(violet, dusk, std::min((y - 250) / 110, 1.f)); });
    for (uint32_t i = 0; i < 160; ++i) {
        // Each star uses three hash inputs, 3i to 3i + 2, so its position and brightness don't
        // share values; stars land in the top 260 rows.
        const int x = int(Hash(i * 3) * 640), y = int(Hash(i * 3 + 1) * 260);
        // Stars dim towards the horizon: at y 0 the random part is scaled by 1, at y 259 by about
        // 0.14.
        const float b = 0.25f + 0.75f * Hash(i * 3 + 2) * (1 - float(y) / 300);
        c.Dot(x, y, {255, 250, 235}, b);
        if (b > 0.8f) {  // the brightest stars get a small cross
            for (int d : {-1, 1}) {
                c.Dot(x + d, y, {255, 250, 235}, b * 0.35f);
                c.Dot(x, y + d, {255, 250, 235}, b * 0.35f);
            }
        }
    }
    // The wide glow goes on before the sun disc and the tight glow after it, so the disc itself is
    // brightened too; the ridges come last and cover both.
    c.Glow(470, 350, 260, {255, 150, 80}, 0.55f);
    c.Paint(Circle(470, 350, 34), Vertical(316, {255, 240, 190}, 384, {255, 170, 90}));
    c.Glow(470, 350, 70, {255, 220, 160}, 0.5f);
    // The three ridges are painted back to front, each lower and darker, so nearer hills overlap
    // farther ones.
    c.Paint(Below([](float x) { return Ridge(x, 330, 40, 0.4f); }), Vertical(270, {120, 64, 120}, 400, {86, 44, 96}));
    c.Paint(Below([](float x) { return Ridge(x, 372, 34, 2.3f); }), Vertical(320, {62, 34, 82}, 440, {44, 24, 62}));
    c.Paint(Below([](float x) { return Ridge(x, 420, 26, 4.1f); }), Vertical(380, {28, 18, 46}, 480, {16, 12, 30}));
    return c;
}

Canvas Studio() {
    Canvas c(640, 480);
    const float horizon = 300;
    c.Fill(Vertical(0, {6, 14, 36}, horizon, {24, 60, 96}));
    // A constant top makes the floor everything below the horizon.
    c.Paint(Below([=](float) { return horizon; }), Vertical(horizon, {18, 10, 40}, 480, {36, 14, 60}));
    c.Glow(320, horizon, 420, {60, 200, 230}, 0.35f);
    const Colour line{80, 220, 240};
    for (int i = -14; i <= 14; ++i) {  // lines running to the vanishing point
        const float bottomX = 320 + float(i) * 70;
        c.Paint([=](float x, float y) {
            // Nothing is painted above the horizon, since 1e9 is far outside any edge.
            if (y < horizon) return 1e9f;
            const float t = (y - horizon) / (480 - horizon);
            // t runs from 0 at the horizon to 1 at the bottom. This moves the line from x 320 out
            // to bottomX and widens its half-width from 0.6 to 1.2; the gap is measured
            // horizontally, not perpendicular to the line.
            return std::fabs(x - (320 + (bottomX - 320) * t)) - 0.6f - t * 0.6f;
        }, Solid(line), 0.7f);
    }
    for (int k = 1; k <= 9; ++k) {  // cross lines, closer together towards the horizon
        // The power spaces the rows closer together towards the horizon: k = 1 lies about 1.4
        // pixels below it, and k = 9 at the bottom edge, y 480.
        const float y0 = horizon + 180 * std::pow(float(k) / 9, 2.2f);
        c.Paint([=](float, float y) { return std::fabs(y - y0) - 0.5f - float(k) * 0.08f; }, Solid(line),
                0.3f + 0.05f * float(k));
    }
    // A band two pixels wide marks the horizon over both halves.
    c.Paint([=](float, float y) { return std::fabs(y - horizon) - 1.f; }, Solid({170, 250, 255}));
    return c;
}

Canvas Desk() {
    Canvas c(640, 480);
    c.Fill([](float x, float y) {
        // Grain bands run along y, and a slow sine bends their phase so the rings wander.
        const float grain = 0.5f + 0.5f * std::sin(y * 0.21f + 4 * std::sin(x * 0.004f + y * 0.011f));
        // The extra noise stays constant along 9-pixel runs of a row.
        const float fine = Hash(uint32_t(y) * 977u + uint32_t(x / 9)) * 0.08f;
        return Mix({58, 34, 22}, {92, 56, 34}, grain * 0.8f + fine);
    });
    c.Glow(320, 200, 420, {80, 60, 40}, 0.4f);
    return c;
}

Canvas Logo() {
    const Mask text = TextMask("DejaVu Sans:bold", 64, "Quarn");
    const Mask outline = text.Grown(3);
    // Six pixels of margin on each side leave room for the grown outline.
    Canvas c(text.Width + 12, text.Height + 12);
    // The outline is three pixels fatter than the text and sits two pixels lower, so it also
    // serves as a drop shadow.
    c.PaintMask(outline, 6, 8, Solid({36, 16, 54}));
    c.PaintMask(text, 6, 6, Vertical(18, {255, 236, 150}, float(text.Height), {240, 120, 40}));
    return c;
}

Canvas Ball() {
    Canvas c(64, 64);
    const float cx = 32, cy = 32, r = 29;
    c.Paint(Circle(cx, cy, r), [=](float x, float y) {
        const float nx = (x - cx) / r, ny = (y - cy) / r;
        // The pixel is treated as a point on a hemisphere; nz is clamped to 0 for edge pixels just
        // past the radius.
        const float nz = std::sqrt(std::max(0.f, 1 - nx * nx - ny * ny));
        // This is a Lambert term for a light from the upper left and in front; spec raises a
        // similar dot product to the 30th power for a small highlight.
        const float light = std::max(0.f, -0.45f * nx - 0.55f * ny + 0.7f * nz);
        const float spec = std::pow(std::max(0.f, -0.3f * nx - 0.4f * ny + 0.87f * nz), 30.f);
        const Colour base = Mix({70, 20, 40}, {236, 72, 64}, light);
        return Mix(base, {255, 255, 255}, spec);
    });
    return c;
}

// A gold coin with a star, turning about its vertical axis: eight frames of half a turn, which
// repeat seamlessly since the coin looks the same from both sides.
Canvas CoinSheet() {
    constexpr int kFrames = 8, kSize = 64;
    Canvas c(kFrames * kSize, kSize);
    for (int f = 0; f < kFrames; ++f) {
        const float angle = float(f) * kPi / float(kFrames);
        // Frame 4 is edge-on, where cos is 0; the floor of 0.08 keeps the face 2.16 pixels wide
        // instead of vanishing.
        const float squeeze = std::max(std::fabs(std::cos(angle)), 0.08f);
        const float cx = float(f * kSize) + 32, cy = 32, r = 27, rx = r * squeeze;
        // The rim width is zero at frame 0 and 5 pixels at frame 4. The rim ellipse is drawn
        // first, offset right by half the width, and the face is drawn over it, offset left.
        const float edge = 5 * std::sin(angle);  // the rim seen from the side
        const float shade = 0.7f + 0.3f * squeeze;
        if (edge > 0.5f)
            c.Paint(Ellipse(cx + edge / 2, cy, rx + edge / 2, r), Solid(Scale({200, 140, 40}, 0.75f)));
        c.Paint(Ellipse(cx - edge / 2, cy, rx, r), [=](float x, float y) {
            // u and v are coordinates within the face's unit ellipse, so the star and rim keep
            // their shape as the face narrows.
            const float u = (x - cx + edge / 2) / rx, v = (y - cy) / r;
            const Colour gold = Mix({255, 226, 120}, {214, 150, 40}, std::clamp((u + v + 1.2f) / 2.4f, 0.f, 1.f));
            if (std::hypot(u, v) > 0.82f) return Scale(gold, 0.82f * shade);  // raised rim
            const float starDistance = Star(0, 0, 0.62f, 0.26f, 5)(u, v);
            return Scale(starDistance < 0 ? Mix(gold, {255, 250, 210}, 0.5f) : gold, shade);
        });
    }
    return c;
}

Canvas Photo() {
    Canvas c(220, 150);
    c.Fill(Solid({250, 248, 240}));  // the print's white border
    const float l = 8, t = 8, r = 212, b = 142, sea = 96;
    c.Paint(RoundRect(l, t, r, b, 1), Vertical(t, {60, 120, 200}, sea, {250, 190, 130}));
    c.Glow(150, sea - 10, 70, {255, 210, 140}, 0.6f);
    c.Paint(Circle(150, sea - 12, 12), Solid({255, 246, 210}));
    // The max of two distances is their intersection: the picture area below the sea line.
    c.Paint([=](float x, float y) { return std::max(RoundRect(l, t, r, b, 1)(x, y), sea - y); },
            Vertical(sea, {40, 90, 150}, b, {16, 40, 80}));
    for (int i = 0; i < 9; ++i) {  // the sun's path on the water
        const float y = sea + 4 + float(i) * 5;
        // Each stroke is one pixel shorter at both ends and fainter than the last, with alpha
        // falling from 0.8 to 0.24.
        c.Paint(RoundRect(150 - 18 + float(i), y, 150 + 18 - float(i), y + 1.6f, 0.8f), Solid({255, 220, 160}),
                0.8f - 0.07f * float(i));
    }
    const Shape hill = Below([=](float x) {
        // Outside x 20..90 the top is 1e9, far below the picture, so nothing there is inside the
        // hill.
        return x < 20 || x > 90 ? 1e9f : sea - 26 * std::sin((x - 20) / 70 * kPi) * (0.8f + 0.2f * std::sin(x * 0.3f));
    });
    // The hill is clipped to rows above sea + 1, so it stands on the waterline.
    c.Paint([=](float x, float y) { return std::max(hill(x, y), y - sea - 1); }, Solid({30, 40, 50}));
    return c;
}

Canvas Parchment(int w, int h) {
    Canvas c(w, h);
    c.Paint(RoundRect(0, 0, float(w), float(h), 14), [=](float x, float y) {
        const float dx = std::fabs(x - float(w) / 2) / (float(w) / 2), dy = std::fabs(y - float(h) / 2) / (float(h) / 2);
        // The sixth power leaves the middle nearly untouched: halfway to the border it gives 1/64,
        // and at the border it gives 1.
        const float edge = std::pow(std::max(dx, dy), 6.f);
        // Fibres darken all three channels by up to 10, and stay constant along 5-pixel runs of a
        // row.
        const float fibre = Hash(uint32_t(y) * 131u + uint32_t(x / 5)) * 10;
        const Colour paper = Mix({246, 234, 200}, {206, 170, 112}, edge * 0.8f);
        return Colour{paper.R - fibre, paper.G - fibre, paper.B - fibre};
    });
    return c;
}

// A bluish glass pane for the white fonts; the script draws it half transparent.
Canvas Glass(int w, int h) {
    Canvas c(w, h);
    c.Paint(RoundRect(0, 0, float(w), float(h), 12), Vertical(0, {40, 60, 110}, float(h), {16, 24, 60}));
    c.Paint([=](float x, float y) { return std::fabs(RoundRect(1, 1, float(w) - 1, float(h) - 1, 11)(x, y)) - 0.8f; },
            Solid({140, 180, 255}), 0.7f);
    return c;
}

// The story tiles of the timed sequence: a coloured card with a shape.
Canvas Tile(int kind) {
    Canvas c(120, 120);
    const Colour tops[] = {{250, 120, 110}, {120, 220, 130}, {110, 160, 250}};
    const Colour bottoms[] = {{170, 40, 50}, {30, 130, 60}, {30, 60, 170}};
    // kind indexes three-entry arrays, so it must be 0, 1 or 2.
    c.Paint(RoundRect(2, 2, 118, 118, 18), Vertical(2, tops[kind], 118, bottoms[kind]));
    c.Paint([](float x, float y) { return std::fabs(RoundRect(4, 4, 116, 116, 16)(x, y)) - 1.f; },
            Solid({255, 255, 255}), 0.5f);
    const Colour white{250, 250, 250};
    if (kind == 0) c.Paint(Circle(60, 60, 30), Solid(white));
    if (kind == 1) c.Paint(Triangle(60, 26, 96, 88, 24, 88), Solid(white));
    if (kind == 2) c.Paint(RoundRect(30, 30, 90, 90, 4), Solid(white));
    return c;
}

enum class Face { Normal, Hover, Pressed };

Canvas Button(const std::string& label, Face face) {
    constexpr float w = 180, h = 44;
    Canvas c{int(w), int(h)};
    const bool pressed = face == Face::Pressed;
    // The hover face is lighter, and the pressed face inverts the gradient so it is dark at the
    // top.
    const Colour top = face == Face::Hover ? Colour{110, 130, 240} : pressed ? Colour{30, 36, 96} : Colour{74, 86, 180};
    const Colour bottom = face == Face::Hover ? Colour{56, 60, 170} : pressed ? Colour{62, 74, 170} : Colour{36, 40, 112};
    c.Paint(RoundRect(0, 0, w, h, 14), Solid(face == Face::Hover ? Colour{255, 214, 110} : Colour{20, 22, 60}));
    c.Paint(RoundRect(2, 2, w - 2, h - 2, 12), Vertical(2, top, h - 2, bottom));
    if (!pressed)  // the glossy upper half
        c.Paint(RoundRect(5, 4, w - 5, h / 2, 9), Solid({255, 255, 255}), 0.14f);
    const Mask text = TextMask("DejaVu Sans:bold", 13, label);
    // The label is centred by integer division; pressed faces shift it one pixel right and down so
    // the button looks pushed in.
    const int x = int(w - float(text.Width)) / 2 + (pressed ? 1 : 0);
    const int y = int(h - float(text.Height)) / 2 + (pressed ? 1 : 0);
    // The shadow sits one pixel down and to the right at 0.7 alpha, and is painted before the
    // label.
    c.PaintMask(text, x + 1, y + 1, Solid({10, 10, 30}), 0.7f);
    c.PaintMask(text, x, y, Solid(face == Face::Hover ? Colour{255, 240, 190} : Colour{240, 244, 255}));
    return c;
}

int WriteAll(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    int failures = 0;
    auto write = [&](const std::string& name, const Canvas& canvas, bool keyed) {
        const Picture p = canvas.ToPicture(keyed);
        // A failed write is reported and counted, but the remaining files are still written.
        if (!WriteBmp24((folder / name).string(), p.Width, p.Height, p.Pixels.data())) {
            std::fprintf(stderr, "quarn-demo-art: cannot write %s\n", (folder / name).c_str());
            ++failures;
        }
    };
    write("sky.bmp", Sky(), false);
    write("studio.bmp", Studio(), false);
    write("desk.bmp", Desk(), false);
    write("logo.bmp", Logo(), true);
    write("ball.bmp", Ball(), true);
    write("coin.bmp", CoinSheet(), true);
    write("photo.bmp", Photo(), false);
    write("parchment.bmp", Parchment(300, 250), true);
    write("glass.bmp", Glass(280, 250), true);
    write("panel.bmp", Glass(310, 236), true);
    for (int k = 0; k < 3; ++k) write("tile" + std::to_string(k + 1) + ".bmp", Tile(k), true);
    const std::pair<const char*, const char*> buttons[] = {
        {"pictures", "Pictures"}, {"texts", "Texts"}, {"sequence", "Sequence"}, {"sound", "Sound"},
        {"about", "About"},       {"quit", "Quit"},   {"back", "Back"},         {"play", "Play"},
        {"pause", "Pause"},       {"video", "Video"},       {"chime", "Chime"}, {"bell", "Bell"},         {"drum", "Drum"},
        {"objects", "3D"},        {"zoomin", "Zoom in"}, {"zoomout", "Zoom out"}};
    for (const auto& [name, label] : buttons) {
        // Every button gets three sprites, with -n, -h and -p suffixes for normal, hover and
        // pressed.
        write(std::string(name) + "-n.bmp", Button(label, Face::Normal), true);
        write(std::string(name) + "-h.bmp", Button(label, Face::Hover), true);
        write(std::string(name) + "-p.bmp", Button(label, Face::Pressed), true);
    }
    failures += WriteSounds(folder);
    failures += WriteObjects3D(folder);
    // Any failure becomes exit status 1.
    return failures ? 1 : 0;
}

}  // namespace
}  // namespace quarn::demoart

int main(int argc, char** argv) {
    // The program exits with status 2 for wrong usage, and 1 for failed writes or exceptions such
    // as a missing font.
    if (argc != 2) {
        std::fprintf(stderr, "usage: quarn-demo-art FOLDER\n");
        return 2;
    }
    try {
        return quarn::demoart::WriteAll(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quarn-demo-art: %s\n", e.what());
        return 1;
    }
}
