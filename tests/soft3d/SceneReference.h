/*
 * Builds the expected results for the soft3d tests with plain double and 64-bit integer
 * arithmetic, so each can be compared entry by entry with the code under test. RefRender drives
 * the rest: for each visible RefObject it scales the file vertices, rounds them back to file units
 * for RefNormals, maps them with RefTexCoords, turns and projects both vertices and normals, then
 * builds, culls and sorts RefFace entries and hands each to the filler reference. Vec3 carries
 * points, one-based face triples and texture pairs whose third entry is zero. Face numbers are not
 * range-checked, so every face must name existing vertices.
 */
#pragma once
// The scene's pictures written out from the stated formulas, independent of the code under test:
// vertex normals by walking every face for every vertex, texture coordinates mode by mode, turns
// with the sines computed on the spot and floor divisions, the projection, the face list with its
// culling, a library stable sort, and the filler's reference for the faces.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "FillerReference.h"

namespace quarn::test {

using Vec3 = std::array<int64_t, 3>;

inline int32_t Nearest(double v) { return int32_t(std::nearbyint(v)); }

// w x h blue-green-red bytes, top row first: a colour pattern with black texels scattered in it.
inline std::vector<uint8_t> RefPatternBgr(int w, int h, int seed) {
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
            // A texel is black when (3x + 5y + seed) is a multiple of 11, so with seed 0 the texel
            // at (0, 0) is black and (1, 0) is not.
            const bool black = (x * 3 + y * 5 + seed) % 11 == 0;
            // The uint8_t casts wrap each channel modulo 256.
            p[0] = black ? 0 : uint8_t(x * 7 + seed * 40 + 8);
            p[1] = black ? 0 : uint8_t(y * 5 + x + 8);
            p[2] = black ? 0 : uint8_t((x ^ y) * 3 + seed + 8);
        }
    return rgb;
}

// The texture block such a picture should give at 15 or 16 bits: its top-left 256 x 256 texels in
// a zeroed block of 256 x 256 (and spare texels after it, which nothing reads).
inline std::vector<uint16_t> RefTextureBlock(const std::vector<uint8_t>& bgr, int w, int h, int bits) {
    // Starts zeroed so texels beyond the picture's width or height stay 0.
    std::vector<uint16_t> t(256 * 256 + 8, 0);
    for (int y = 0; y < std::min(h, 256); ++y)
        for (int x = 0; x < std::min(w, 256); ++x) {
            const uint8_t* p = &bgr[(size_t(y) * w + x) * 3];
            // 15 bits keep five bits of each channel as red, green, blue from the top; 16 bits
            // give green six. White gives 0x7FFF or 0xFFFF.
            t[size_t(y) * 256 + x] = bits == 15 ? uint16_t((p[2] >> 3) << 10 | (p[1] >> 3) << 5 | p[0] >> 3)
                                                : uint16_t((p[2] >> 3) << 11 | (p[1] >> 2) << 5 | p[0] >> 3);
        }
    return t;
}

// Normals the long way: for each vertex, walk all faces; up to 100 float slots, the 100th
// overwritten from then on; the rounded average of the filled slots.
inline std::vector<Vec3> RefNormals(const std::vector<Vec3>& p, const std::vector<Vec3>& faces) {
    // A vertex named by no face keeps {0, 0, 0}.
    std::vector<Vec3> out(p.size());
    for (size_t i = 0; i < p.size(); ++i) {
        // Faces name vertices from 1.
        const int64_t number = int64_t(i) + 1;
        float slots[100][3];
        int count = 0;
        for (const Vec3& f : faces) {
            // A face naming this vertex twice still fills only one slot.
            if (f[0] != number && f[1] != number && f[2] != number) continue;
            // From the 100th matching face on, slot 99 is overwritten: with 150 faces, slots 0 to
            // 98 hold the first 99 and slot 99 holds the 150th, and the average divides by 100.
            count = std::min(count + 1, 100);
            const Vec3 &a = p[size_t(f[0] - 1)], &b = p[size_t(f[1] - 1)], &c = p[size_t(f[2] - 1)];
            // The cross product (b - a) x (c - a), each component passed through Low32.
            const int64_t n[3] = {Low32((b[1] - a[1]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[1] - a[1])),
                                  Low32((b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2])),
                                  Low32((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]))};
            // The added 1 keeps the length above zero, so a face with coincident corners gives a
            // zero normal instead of dividing by zero.
            const double length = std::sqrt(double(n[0]) * double(n[0]) + double(n[1]) * double(n[1]) +
                                            double(n[2]) * double(n[2]) + 1);
            // Scaled to just under 100 and stored as float, so the average sums float-rounded
            // values.
            for (int k = 0; k < 3; ++k) slots[count - 1][k] = float(double(n[k]) * 100 / length);
        }
        for (int k = 0; k < 3 && count > 0; ++k) {
            double sum = 0;
            for (int s = 0; s < count; ++s) sum += slots[s][k];
            out[i][size_t(k)] = Nearest(sum / count);
        }
    }
    return out;
}

// Divides a scaled coordinate back to file units; a zero scale gives 0 rather than a division by
// zero.
inline double RefFile(int64_t v, double scale) { return scale == 0 ? 0.0 : double(v) / scale; }

inline std::vector<Vec3> RefTexCoords(int mode, const std::vector<Vec3>& vertices, const std::array<double, 3>& scale,
                                      const std::vector<Vec3>& normals) {
    constexpr double pi = std::numbers::pi;
    // Modes outside 0 to 27 act as mode 2; mode 0 leaves every pair at zero.
    if (mode < 0 || mode > 27) mode = 2;
    std::vector<Vec3> uv(vertices.size(), Vec3{0, 0, 0});
    // Each axis's largest absolute rounded file coordinate, used by modes 4 to 27 to stretch
    // values to about plus or minus 127.
    std::array<int64_t, 3> largest{};
    for (const Vec3& v : vertices)
        for (size_t a = 0; a < 3; ++a) largest[a] = std::max<int64_t>(largest[a], std::abs(Nearest(RefFile(v[a], scale[a]))));
    // u's axis and sign, v's axis and sign, for modes 4 to 27, from the table of the mapping modes.
    const char* table[24] = {"+X+Y", "-X+Y", "+X-Y", "-X-Y", "+Y+X", "-Y+X", "+Y-X", "-Y-X",
                             "+Z+X", "+Z-X", "-Z+X", "-Z-X", "+X+Z", "+X-Z", "-X+Z", "-X-Z",
                             "+Y+Z", "+Y-Z", "-Y+Z", "-Y-Z", "+Z+Y", "+Z-Y", "-Z+Y", "-Z-Y"};
    for (size_t i = 0; i < vertices.size(); ++i) {
        const int64_t X = Nearest(RefFile(vertices[i][0], scale[0])), Y = Nearest(RefFile(vertices[i][1], scale[1]));
        const int64_t Zi = Nearest(RefFile(vertices[i][2], scale[2]));
        // A zero z is taken as 0.0001.
        const double Z = Zi == 0 ? 0.0001 : double(Zi);
        // The turn around the y axis as a fraction of a whole one: x = 0 and z = -10 gives
        // atan2(+0, -10) = pi, so s = 1 and mode 2's v is 255.
        double s = std::atan2(double(-X), Z) + pi;
        s = s >= 0 ? s / (2 * pi) : s + 2 * pi;
        if (mode == 1) {
            // C++ remainders keep the dividend's sign: normal x of -254 stays -254 and gives -126,
            // while 300 gives 45 + 128 = 173.
            uv[i] = {normals[i][1] % 255 + 128, normals[i][0] % 255 + 128, 0};
        } else if (mode == 2) {
            double t = std::atan2(double(-Y), std::sqrt(double(X * X) + Z * Z));
            // Negative y gives t in (0, 0.5]; y of zero or above gives [0.5, 1], so y = 0 maps to
            // 1 and u = 255.
            t = t > 0 ? t / pi : (pi - std::abs(t)) / pi;
            uv[i] = {Nearest(t * 255), Nearest(s * 255), 0};
        } else if (mode == 3) {
            // v wraps y by 255 around 128 and can leave 0 to 255: y = -200 gives -200 + 128 = -72.
            uv[i] = {Nearest(s * 255), Y % 255 + 128, 0};
        } else if (mode >= 4) {
            const char* m = table[mode - 4];
            const auto coordinate = [&](const char* part) {
                const size_t axis = size_t(part[1] - 'X');
                // An axis whose largest is zero is not stretched. With largest 50, x = -50 gives
                // -127 + 128 = 1 and x = 50 gives 255.
                const double factor = largest[axis] == 0 ? 1.0 : 127.0 / double(largest[axis]);
                const double file = RefFile(vertices[i][axis], scale[axis]);
                // The unrounded file value is used here, while the largest came from rounded ones.
                return int64_t(Nearest((part[0] == '-' ? -file : file) * factor)) + 128;
            };
            uv[i] = {coordinate(m), coordinate(m + 2), 0};
        }
    }
    return uv;
}

// Render chooses the drawing in RefRender: 1 outlines, 2 and 5 texture, 3 sprite, 4 blend; other
// values draw nothing. T1 and T2 point at texture blocks the object does not own.
struct RefObject {
    std::vector<Vec3> FileVertices, Faces;
    std::array<double, 3> Scale{1, 1, 1};
    int Mapping = 2, Render = 2;
    int32_t ScreenX = 0, ScreenY = 0, Alpha = 0, Beta = 0, Gamma = 0;
    bool TwoSided = false, Visible = true;
    const uint16_t* T1 = nullptr;
    const uint16_t* T2 = nullptr;
};

// Angles are in hundredths of a degree. Turns about y by beta, then about x by gamma, then about z
// by alpha, with sines scaled by 1024 and each sum floor-divided by 1024.
inline Vec3 RefTurn(const Vec3& p, int32_t alpha, int32_t beta, int32_t gamma) {
    constexpr double pi = std::numbers::pi;
    const auto table = [&](int32_t a, bool sine) {
        const double r = double(((a % 36000) + 36000) % 36000) * pi / 18000.0;
        return int64_t(Nearest((sine ? std::sin(r) : std::cos(r)) * 1024.0));
    };
    // Rounds toward minus infinity: -1 and -1024 give -1, -1025 gives -2.
    const auto floorDiv = [](int64_t v) { return v >= 0 ? v / 1024 : -((-v + 1023) / 1024); };
    const int64_t sb = table(beta, true), cb = table(beta, false), sg = table(gamma, true), cg = table(gamma, false);
    const int64_t sa = table(alpha, true), ca = table(alpha, false);
    const int64_t x1 = floorDiv(p[0] * cb - p[2] * sb), z1 = floorDiv(p[2] * cb + p[0] * sb);
    const int64_t y1 = floorDiv(p[1] * cg + z1 * sg), z2 = floorDiv(z1 * cg - p[1] * sg);
    return {floorDiv(x1 * ca + y1 * sa), floorDiv(y1 * ca - x1 * sa), z2};
}

// Multiplies x and y by factor and divides by 400 + z; at z <= -400 they stay unscaled. {10, 0,
// 100} with factor 450 gives x = 9.
inline Vec3 RefProject(const Vec3& r, int64_t factor, int64_t offsetX, int64_t offsetY) {
    int64_t x = r[0] * factor, y = r[1] * factor;
    const int64_t d = 400 + r[2];
    if (d > 0) {
        x = Nearest(double(x) * (1.0 / double(d)));
        y = Nearest(double(y) * (1.0 / double(d)));
    }
    return {x + offsetX, y + offsetY, r[2]};
}

struct RefFace {
    std::array<RefCorner, 3> Corners;
    // The sum of the three corners' depths, used as the sort key.
    int64_t Key;
    int Render;
    const uint16_t* T1;
    const uint16_t* T2;
};

// One frame of the objects into f (clip window f's), z-buffered or not; the faces listed, in the
// order drawn.
inline std::vector<RefFace> RefRender(RefFrame& f, const std::vector<RefObject>& objects, int32_t zoom, bool z) {
    std::vector<RefFace> list;
    // Every z-buffer entry starts at the largest int16 value.
    if (z) std::fill(f.Z.begin(), f.Z.end(), int16_t(0x7FFF));
    for (const RefObject& o : objects) {
        if (!o.Visible) continue;
        std::vector<Vec3> v, filePoints;
        for (const Vec3& p : o.FileVertices) {
            Vec3 s{};
            // Normals come from these rounded scaled points divided back, not from the file
            // vertices themselves.
            for (size_t a = 0; a < 3; ++a) s[a] = Nearest(double(p[a]) * o.Scale[a]);
            v.push_back(s);
            filePoints.push_back({Nearest(RefFile(s[0], o.Scale[0])), Nearest(RefFile(s[1], o.Scale[1])),
                                  Nearest(RefFile(s[2], o.Scale[2]))});
        }
        const std::vector<Vec3> normals = RefNormals(filePoints, o.Faces);
        const std::vector<Vec3> uv = RefTexCoords(o.Mapping, v, o.Scale, normals);
        std::vector<Vec3> projected, env;
        for (const Vec3& p : v) projected.push_back(RefProject(RefTurn(p, o.Alpha, o.Beta, o.Gamma), zoom, o.ScreenX, o.ScreenY));
        // Normals are projected with factor 450 around 128 to give the environment coordinates.
        for (const Vec3& n : normals) env.push_back(RefProject(RefTurn(n, o.Alpha, o.Beta, o.Gamma), 450, 128, 128));
        for (const Vec3& face : o.Faces) {
            RefFace rf{{}, 0, o.Render, o.T1, o.T2};
            bool inRange = true;
            for (size_t k = 0; k < 3; ++k) {
                const size_t n = size_t(face[k] - 1);
                const Vec3& p = projected[n];
                // A face with any corner depth outside -9000 to 32000 is dropped.
                inRange = inRange && p[2] >= -9000 && p[2] <= 32000;
                RefCorner& c = rf.Corners[k];
                c.X = int32_t(p[0]), c.Y = int32_t(p[1]), c.Depth = int32_t(p[2]);
                rf.Key += p[2];
                // Render 5 takes the environment coordinates as its texture.
                const Vec3& texture = o.Render == 5 ? env[n] : uv[n];
                if (o.Render >= 2) c.U = int32_t(texture[0]), c.V = int32_t(texture[1]);
                if (o.Render == 4) c.EU = int32_t(env[n][0]), c.EV = int32_t(env[n][1]);
            }
            if (!inRange) continue;
            const auto& c = rf.Corners;
            if (!o.TwoSided) {
                // One-sided faces with negative signed screen area are dropped as facing away.
                if (int64_t(c[2].X - c[0].X) * (c[1].Y - c[0].Y) - int64_t(c[1].X - c[0].X) * (c[2].Y - c[0].Y) < 0) continue;
                const auto code = [&](const RefCorner& k) {
                    // Bits for above the top, below the bottom, left of and right of the clip
                    // window; a face whose three corners share a bit lies wholly outside.
                    return (k.Y < f.Top) | (k.Y > f.Bottom) << 1 | (k.X < f.Left) << 2 | (k.X > f.Right) << 3;
                };
                if (code(c[0]) & code(c[1]) & code(c[2])) continue;
            }
            list.push_back(rf);
        }
    }
    // Z-buffered frames draw the smallest key first, others the largest first; stable sorting
    // keeps object and face order among equal keys.
    std::stable_sort(list.begin(), list.end(), [z](const RefFace& a, const RefFace& b) { return z ? a.Key < b.Key : a.Key > b.Key; });
    for (const RefFace& rf : list) {
        const auto& c = rf.Corners;
        switch (rf.Render) {
            case 1:
                for (int k = 0; k < 3; ++k)
                    for (const auto& [x, y] : RefLinePixels(c[size_t(k)].X, c[size_t(k)].Y, c[size_t(k + 1) % 3].X, c[size_t(k + 1) % 3].Y))
                        f.Pixel(x, y) = 0x0BE3;
                break;
            case 2:
            case 5: RefTriangle(f, c, RefKind::Texture, z, rf.T1, rf.T2); break;
            case 3: RefTriangle(f, c, RefKind::Sprite, z, rf.T1, rf.T2); break;
            case 4: RefTriangle(f, c, RefKind::Blend, z, rf.T1, rf.T2); break;
            // Faces with other render values are listed but not drawn.
            default: break;
        }
    }
    return list;
}

}  // namespace quarn::test
