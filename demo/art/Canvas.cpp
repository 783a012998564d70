/*
 * Shape factories return closures giving a signed distance, negative inside, and shade factories
 * return closures giving a colour. Canvas::Paint samples both at every pixel centre and blends the
 * colour in by partial coverage. The canvas keeps its colour premultiplied by coverage beside a
 * coverage plane, so Blend is plain over-compositing and ToPicture can divide the coverage back
 * out. Text enters as a Mask from TextMask, which Mask::Grown can dilate, and PaintMask uses the
 * mask's values in place of a distance. ToPicture comes last: it dithers the float colours to
 * 5-6-5 levels and widens them back to 8-bit bytes.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "platform/SystemFont.h"

namespace quarn::demoart {

// t is not clamped: 0 gives a, 1 gives b, and values outside 0..1 extrapolate past them.
Colour Mix(Colour a, Colour b, float t) {
    return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t};
}

Colour Scale(Colour c, float f) { return {c.R * f, c.G * f, c.B * f}; }

Shape Circle(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

Shape Ellipse(float cx, float cy, float rx, float ry) {
    // Distance approximated by the scaled radius, good enough for one-pixel edges.
    return [=](float x, float y) {
        const float u = (x - cx) / rx, v = (y - cy) / ry;
        const float len = std::hypot(u, v);
        // When rx equals ry this is exactly the circle's distance.
        return (len - 1.f) * std::min(rx, ry);
    };
}

Shape RoundRect(float left, float top, float right, float bottom, float radius) {
    return [=](float x, float y) {
        const float cx = (left + right) / 2, cy = (top + bottom) / 2;
        // hx and hy are the half-sizes of the inner box that the rounded corners grow from. For
        // example, left 0, right 100, top 0, bottom 40 and radius 10 give centre (50, 20), hx 40
        // and hy 10.
        const float hx = (right - left) / 2 - radius, hy = (bottom - top) / 2 - radius;
        const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
        const float outside = std::hypot(std::max(qx, 0.f), std::max(qy, 0.f));
        // At the centre (50, 20) of that example, qx is -40 and qy is -10, so the result is -10 -
        // 10 = -20, twenty pixels inside from the top and bottom edges.
        return outside + std::min(std::max(qx, qy), 0.f) - radius;
    };
}

Shape Below(std::function<float(float)> top) {
    // Screen y grows downwards, so points under the curve give negative values; the value is the
    // vertical gap, not the true distance to the curve.
    return [top = std::move(top)](float x, float y) { return top(x) - y; };
}

namespace {

// Signed distance to a convex or concave polygon (even-odd inside test).
float PolygonDistance(const std::vector<std::pair<float, float>>& p, float x, float y) {
    float best = 1e9f;
    bool inside = false;
    // j starts at the last vertex, so the closing edge back to the first vertex is included.
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        const auto [xi, yi] = p[i];
        const auto [xj, yj] = p[j];
        const float ex = xj - xi, ey = yj - yi;
        const float t = std::clamp(((x - xi) * ex + (y - yi) * ey) / (ex * ex + ey * ey), 0.f, 1.f);
        best = std::min(best, std::hypot(x - xi - ex * t, y - yi - ey * t));
        // This is an even-odd count of crossings on a ray going right; the straddle test also
        // keeps ey non-zero for the division.
        if ((yi > y) != (yj > y) && x < xi + (y - yi) * ex / ey) inside = !inside;
    }
    return inside ? -best : best;
}

}  // namespace

Shape Star(float cx, float cy, float outer, float inner, int points) {
    std::vector<std::pair<float, float>> p;
    // Vertices alternate between outer and inner radius, pi / points apart (36 degrees for five
    // points); using -cos for y puts vertex 0 straight above the centre.
    for (int i = 0; i < points * 2; ++i) {
        const float a = float(i) * std::numbers::pi_v<float> / float(points);
        const float r = i % 2 ? inner : outer;
        p.emplace_back(cx + r * std::sin(a), cy - r * std::cos(a));
    }
    return [p](float x, float y) { return PolygonDistance(p, x, y); };
}

Shape Triangle(float x0, float y0, float x1, float y1, float x2, float y2) {
    std::vector<std::pair<float, float>> p{{x0, y0}, {x1, y1}, {x2, y2}};
    return [p](float x, float y) { return PolygonDistance(p, x, y); };
}

Shade Solid(Colour c) {
    return [c](float, float) { return c; };
}

Shade Vertical(float y0, Colour top, float y1, Colour bottom) {
    return [=](float, float y) { return Mix(top, bottom, std::clamp((y - y0) / (y1 - y0), 0.f, 1.f)); };
}

Mask Mask::Grown(int radius) const {
    // The result has the same size as the source, so growth past its border is cut off.
    Mask out{Width, Height, std::vector<float>(Cover.size(), 0.f)};
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            float best = 0;
            // Radius 3 tests 29 offsets per pixel, so the cost grows with the square of the
            // radius.
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx)
                    if (dx * dx + dy * dy <= radius * radius) best = std::max(best, At(x + dx, y + dy));
            out.Cover[size_t(y) * size_t(Width) + size_t(x)] = best;
        }
    return out;
}

Mask TextMask(const std::string& family, int points, const std::string& text) {
    std::string error;
    const auto font = SystemFont::Open({family, points, 96, false}, error);
    if (!font) throw std::runtime_error("no font for " + family + ": " + error);
    int w = 0, h = 0;
    font->Measure(text, w, h);
    Picture picture;
    picture.Width = std::max(w, 1);
    picture.Height = std::max(h, 1);
    picture.Pixels.assign(size_t(picture.Width) * size_t(picture.Height) * 3, 0);
    font->Draw(picture.View(), 0, 0, 255, 255, 255, text);
    Mask mask{picture.Width, picture.Height, std::vector<float>(size_t(picture.Width) * size_t(picture.Height))};
    // The middle byte of each three-byte pixel, scaled to 0..1, becomes the coverage.
    for (size_t i = 0; i < mask.Cover.size(); ++i) mask.Cover[i] = float(picture.Pixels[i * 3 + 1]) / 255.f;
    return mask;
}

// Both planes start at zero, so every pixel is transparent black until painted.
Canvas::Canvas(int width, int height)
    : width_(width), height_(height), colour_(size_t(width) * size_t(height)), cover_(colour_.size(), 0.f) {}

void Canvas::Blend(size_t i, Colour c, float a) {
    if (a <= 0) return;
    Colour& d = colour_[i];
    // This is premultiplied over-compositing: starting from zero, painting c at a = 0.6 stores 0.6
    // × c with coverage 0.6, which ToPicture divides back out.
    d = {d.R * (1 - a) + c.R * a, d.G * (1 - a) + c.G * a, d.B * (1 - a) + c.B * a};
    cover_[i] = cover_[i] * (1 - a) + a;
}

void Canvas::Fill(const Shade& shade) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const size_t i = size_t(y) * size_t(width_) + size_t(x);
            colour_[i] = shade(float(x) + .5f, float(y) + .5f);
            cover_[i] = 1;
        }
}

void Canvas::Paint(const Shape& shape, const Shade& shade, float alpha) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const float px = float(x) + .5f, py = float(y) + .5f;
            // A distance of -0.5 or less covers the pixel fully, 0 covers half, and 0.5 or more
            // covers nothing.
            const float cover = std::clamp(.5f - shape(px, py), 0.f, 1.f);
            if (cover > 0) Blend(size_t(y) * size_t(width_) + size_t(x), shade(px, py), cover * alpha);
        }
}

void Canvas::Glow(float cx, float cy, float radius, Colour colour, float strength) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const float d = std::hypot(float(x) + .5f - cx, float(y) + .5f - cy) / radius;
            if (d >= 1) continue;
            const size_t i = size_t(y) * size_t(width_) + size_t(x);
            // The quadratic falloff times coverage keeps the added light premultiplied, so
            // transparent pixels gain nothing. Channels may pass 255; Quantise clamps them later.
            const float f = strength * (1 - d) * (1 - d) * cover_[i];
            Colour& c = colour_[i];
            c = {c.R + colour.R * f, c.G + colour.G * f, c.B + colour.B * f};
        }
}

void Canvas::PaintMask(const Mask& mask, int x, int y, const Shade& shade, float alpha) {
    for (int my = 0; my < mask.Height; ++my)
        for (int mx = 0; mx < mask.Width; ++mx) {
            const int px = x + mx, py = y + my;
            // Mask pixels that fall off the canvas are skipped, so a placement may overhang any
            // edge.
            if (px < 0 || py < 0 || px >= width_ || py >= height_) continue;
            const float a = mask.At(mx, my) * alpha;
            if (a > 0)
                Blend(size_t(py) * size_t(width_) + size_t(px), shade(float(px) + .5f, float(py) + .5f), a);
        }
}

void Canvas::Dot(int x, int y, Colour colour, float alpha) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    Blend(size_t(y) * size_t(width_) + size_t(x), colour, alpha);
}

namespace {

// Each threshold from 0 to 15 occurs once in the tile, which is indexed by the low two bits of y
// and x.
constexpr float kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// One channel reduced to bits of precision with the threshold t (0..1); the result is widened
// back to 8 bits so that the player's conversion, which drops the low bits, finds the level again.
int Quantise(float value, int bits, float t) {
    const int levels = (1 << bits) - 1;
    // Adding t before the floor does the dithering. For example, 128 at 5 bits is 128 / 255 × 31 ≈
    // 15.56, so a t of 0.44 or more gives level 16 and a smaller t gives 15.
    const int q = std::clamp(int(std::floor(std::clamp(value, 0.f, 255.f) / 255.f * float(levels) + t)), 0, levels);
    return q;
}

// The top bits are copied into the low ones so that the highest level reaches 255: level 31 at 5
// bits gives 248 | 7, and level 63 at 6 bits gives 252 | 3.
uint8_t Widen(int q, int bits) { return uint8_t((q << (8 - bits)) | (q >> (2 * bits - 8))); }

}  // namespace

Picture Canvas::ToPicture(bool keyed) const {
    Picture picture;
    picture.Width = width_;
    picture.Height = height_;
    picture.Pixels.assign(size_t(width_) * size_t(height_) * 3, 0);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const size_t i = size_t(y) * size_t(width_) + size_t(x);
            uint8_t* out = picture.Row(y) + size_t(x) * 3;
            if (keyed && cover_[i] < .5f) continue;  // stays 0: transparent
            // Keyed pictures show their colour undiluted at the edges, so no dark fringe appears.
            const Colour c = keyed ? Scale(colour_[i], 1.f / cover_[i]) : colour_[i];
            // Thresholds run from 1/32 to 31/32 and never reach 0 or 1.
            const float t = (kBayer[y & 3][x & 3] + .5f) / 16.f;
            int r = Quantise(c.R, 5, t), g = Quantise(c.G, 6, t), b = Quantise(c.B, 5, t);
            if (keyed && r == 0 && g == 0 && b == 0) b = 1;  // black would be a hole
            // Each pixel is stored blue first, then green, then red.
            out[0] = Widen(b, 5);
            out[1] = Widen(g, 6);
            out[2] = Widen(r, 5);
        }
    return picture;
}

}  // namespace quarn::demoart
