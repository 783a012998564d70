#pragma once
// A small painting surface for the demo's pictures: shapes given by signed distances, filled with
// a shading function and anti-aliased over one pixel, text masks from the system's fonts, and a
// dithered 5-6-5 result, so gradients stay smooth on the player's 16-bit screen.
#include <functional>
#include <string>
#include <vector>

#include "media/picture/Picture.h"

namespace quarn::demoart {

struct Colour {
    float R = 0, G = 0, B = 0;  // 0..255
};

Colour Mix(Colour a, Colour b, float t);
Colour Scale(Colour c, float f);

// Shape: signed distance in pixels from (x, y) to the outline, negative inside.
using Shape = std::function<float(float x, float y)>;
using Shade = std::function<Colour(float x, float y)>;

Shape Circle(float cx, float cy, float r);
Shape Ellipse(float cx, float cy, float rx, float ry);
Shape RoundRect(float left, float top, float right, float bottom, float radius);
// The region below the curve y = top(x).
Shape Below(std::function<float(float x)> top);
// A regular star of n points around (cx, cy), first point straight up.
Shape Star(float cx, float cy, float outer, float inner, int points);
Shape Triangle(float x0, float y0, float x1, float y1, float x2, float y2);

Shade Solid(Colour c);
// Top-to-bottom gradient between y0 and y1 (clamped outside).
Shade Vertical(float y0, Colour top, float y1, Colour bottom);

// Coverage per pixel (0..1), for text.
struct Mask {
    int Width = 0, Height = 0;
    std::vector<float> Cover;
    float At(int x, int y) const {
        return x < 0 || y < 0 || x >= Width || y >= Height ? 0.f : Cover[size_t(y) * size_t(Width) + size_t(x)];
    }
    // The mask grown by radius pixels (the maximum over a disc), for outlines.
    Mask Grown(int radius) const;
};

// Renders UTF-8 text with a fontconfig family (for instance "DejaVu Sans:bold"). Throws
// std::runtime_error when no face is found.
Mask TextMask(const std::string& family, int points, const std::string& text);

class Canvas {
public:
    Canvas(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Every pixel opaque with the shading.
    void Fill(const Shade& shade);
    // The shading through the shape, scaled by alpha; edges cover partly.
    void Paint(const Shape& shape, const Shade& shade, float alpha = 1.f);
    // Adds light: colour times strength is added, pixels stay as opaque as they were.
    void Glow(float cx, float cy, float radius, Colour colour, float strength);
    // The shading through a mask placed with its top-left at (x, y).
    void PaintMask(const Mask& mask, int x, int y, const Shade& shade, float alpha = 1.f);
    // One pixel blended in (stars, grain).
    void Dot(int x, int y, Colour colour, float alpha);

    // The picture at 5-6-5 precision with ordered dithering. keyed: pixels covered less than half
    // become 0 (the player's transparent colour) and no other pixel becomes 0.
    Picture ToPicture(bool keyed) const;

private:
    void Blend(size_t i, Colour c, float a);

    int width_, height_;
    std::vector<Colour> colour_;  // premultiplied by coverage
    std::vector<float> cover_;
};

}  // namespace quarn::demoart
