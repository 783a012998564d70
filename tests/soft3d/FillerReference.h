#pragma once
// The polygon filler's pictures written out per pixel from the stated formulas, independent of the
// code under test: where the filler steps values row by row and pixel by pixel, this computes each
// row's and each pixel's value directly as start + count x step (modulo 2^32, which is what
// repeated 32-bit additions give).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace quarn::test {

// A 16-bit frame with its depth buffer and an inclusive clip window inside it.
struct RefFrame {
    int Width = 0, Height = 0;
    int Top = 0, Bottom = 0, Left = 0, Right = 0;
    std::vector<uint16_t> Pixels;  // Width x Height, packed
    std::vector<int16_t> Z;        // Width x Height

    RefFrame(int w, int h) : Width(w), Height(h), Bottom(h - 1), Right(w - 1), Pixels(size_t(w) * h), Z(size_t(w) * h) {}
    uint16_t& Pixel(int x, int y) { return Pixels[size_t(y) * Width + x]; }
    int16_t& Depth(int x, int y) { return Z[size_t(y) * Width + x]; }
};

struct RefCorner {
    int32_t X = 0, Y = 0, Depth = 0, U = 0, V = 0, EU = 0, EV = 0;
};

enum class RefKind { Texture, Sprite, Blend };

inline int32_t Low32(int64_t v) { return int32_t(v); }  // modulo 2^32
// start + count x step modulo 2^32 (the product taken modulo 2^64 first, which keeps its low bits).
inline int32_t Linear(int64_t start, int64_t count, int64_t step) {
    return Low32(int64_t(uint64_t(start) + uint64_t(count) * uint64_t(step)));
}

// The per-row slope of one value over an edge of `rows` rows.
inline int32_t RefSlope(int64_t from, int64_t to, int64_t rows, bool z) {
    const int32_t product = Low32((to - from) * 65536);
    if (rows == 0) return product;
    if (z) return int32_t(std::nearbyint(double(product) * (1.0 / double(rows))));
    return int32_t(product / rows);
}

inline uint16_t RefTexel(const uint16_t* texture, int32_t row, int32_t column) {
    return texture[((row >> 16) & 255) * 256 + ((column >> 16) & 255)];
}

inline void RefTriangle(RefFrame& f, std::array<RefCorner, 3> c, RefKind kind, bool z, const uint16_t* t1,
                        const uint16_t* t2) {
    if (c[2].Y < c[1].Y) std::swap(c[1], c[2]);
    if (c[1].Y < c[0].Y) std::swap(c[0], c[1]);
    if (c[2].Y < c[1].Y) std::swap(c[1], c[2]);
    constexpr int kN = 6;  // x, u, v, eu, ev, depth
    const auto value = [](const RefCorner& k, int i) {
        const int32_t v[kN] = {k.X, k.U, k.V, k.EU, k.EV, k.Depth};
        return v[i];
    };
    const auto start = [&](const RefCorner& k, int i) { return Low32(int64_t(value(k, i)) * 65536 + (i == 5 ? 0 : 655)); };
    const int64_t rows01 = int64_t(c[1].Y) - c[0].Y, rows02 = int64_t(c[2].Y) - c[0].Y, rows12 = int64_t(c[2].Y) - c[1].Y;
    const int32_t sx01 = RefSlope(c[0].X, c[1].X, rows01, z), sx02 = RefSlope(c[0].X, c[2].X, rows02, z);
    const int32_t x0 = c[0].X, x1 = c[1].X, x2 = c[2].X;
    const bool swapSides = c[0].Y == c[1].Y && x0 != x1
                               ? x1 > x0
                               : (x1 > x0 && (x1 > x2 || sx01 > sx02)) || (x1 <= x0 && x1 > x2 && sx01 >= sx02);
    // The value of edge 0->2 and of the short edge (0->1, then 1->2) at row y.
    const auto longEdge = [&](int i, int64_t y) {
        return Linear(start(c[0], i), y - c[0].Y, RefSlope(value(c[0], i), value(c[2], i), rows02, z));
    };
    const auto shortEdge = [&](int i, int64_t y) {
        if (y < c[1].Y)
            return Linear(start(c[0], i), y - c[0].Y, RefSlope(value(c[0], i), value(c[1], i), rows01, z));
        const int32_t atY1 = c[0].Y == c[1].Y
                                 ? start(c[1], i)
                                 : Linear(start(c[0], i), rows01, RefSlope(value(c[0], i), value(c[1], i), rows01, z));
        return Linear(atY1, y - c[1].Y, RefSlope(value(c[1], i), value(c[2], i), rows12, z));
    };
    for (int64_t y = std::max<int64_t>(c[0].Y, f.Top); y < c[2].Y && y <= f.Bottom; ++y) {
        int32_t left[kN], right[kN];
        for (int i = 0; i < kN; ++i) {
            left[i] = swapSides ? longEdge(i, y) : shortEdge(i, y);
            right[i] = swapSides ? shortEdge(i, y) : longEdge(i, y);
        }
        const int32_t xl = left[0] >> 16, xr = right[0] >> 16, w = xr - xl;
        if (w <= 0) continue;
        int32_t step[kN] = {};
        for (int i = 1; i < kN; ++i) {
            const int32_t d = Low32(int64_t(right[i]) - left[i]);
            step[i] = z ? int32_t(std::nearbyint(double(d) * (1.0 / double(w)))) : d / w;
        }
        for (int64_t x = std::max<int64_t>(xl, f.Left); x <= std::min<int64_t>(int64_t(xr) - 1, f.Right); ++x) {
            int32_t at[kN];
            for (int i = 1; i < kN; ++i) at[i] = Linear(left[i], x - xl, step[i]);
            if (z) {
                const int16_t d = int16_t(at[5] >> 16);
                if (d > f.Depth(int(x), int(y))) continue;
                f.Depth(int(x), int(y)) = d;
            }
            uint16_t colour;
            if (kind == RefKind::Blend) {
                const uint16_t a = RefTexel(t1, at[2], at[1]), b = RefTexel(t2, at[4], at[3]);
                colour = uint16_t(((a >> 1) & 0x7BEF) + ((b >> 1) & 0x7BEF) + (a & b & 0x0821));
            } else {
                colour = RefTexel(t1, at[1], at[2]);
                if (kind == RefKind::Sprite && colour == 0) continue;
            }
            f.Pixel(int(x), int(y)) = colour;
        }
    }
}

// The pixels of a line whose ends lie inside the window, from its first end: pixel k of the major
// direction sits round-half-up(k x minor / major) steps along the minor one.
inline std::vector<std::pair<int, int>> RefLinePixels(int xa, int ya, int xb, int yb) {
    std::vector<std::pair<int, int>> out;
    if (xa == xb) {
        for (int y = std::min(ya, yb); y <= std::max(ya, yb); ++y) out.push_back({xa, y});
        return out;
    }
    if (xb < xa) {
        std::swap(xa, xb);
        std::swap(ya, yb);
    }
    const int dx = xb - xa, dy = std::abs(yb - ya), sy = yb < ya ? -1 : 1;
    const bool xMajor = dx >= dy;
    const int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    for (int64_t k = 0; k <= major; ++k) {
        const int64_t m = (2 * k * minor + major) / (2 * major);
        out.push_back(xMajor ? std::pair<int, int>{xa + int(k), ya + sy * int(m)}
                             : std::pair<int, int>{xa + int(m), ya + sy * int(k)});
    }
    return out;
}

}  // namespace quarn::test
