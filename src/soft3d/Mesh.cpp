/*
 * Reads and writes the mesh file and derives vertex normals and texture coordinates from a mesh.
 * ParseMesh checks both counts against the size and every face number before it replaces its
 * output, and EncodeMesh writes the same layout back. VertexNormals feeds one FaceSlot per face
 * into a SlotSum for each vertex the face names, and TextureCoordinates maps the scaled vertices
 * and those normals to (u, v). Face numbers count from 1, so every vertex lookup subtracts 1.
 */
#include "soft3d/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "soft3d/Rounding.h"

namespace quarn::soft3d {
namespace {

// Sign-extended through int16_t: the bytes FF FF give -1, not 65535.
int32_t Int16At(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }

// Only the low 16 bits are kept: 70000 is written as 4464.
void PutInt16(std::vector<uint8_t>& out, int32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

int32_t Component(const TVec3& v, int axis) { return axis == 0 ? v.X : axis == 1 ? v.Y : v.Z; }

// One face normal in the 32-bit float slots the average is taken over.
struct Slot {
    float X, Y, Z;
};

// The + 1 under the root keeps a degenerate face (N = 0) at slot (0, 0, 0) and shortens small
// normals: N = (0, 0, 1) gives a slot z of about 70.7, N = (0, 0, 100) about 99.995.
Slot FaceSlot(const TVec3& a, const TVec3& b, const TVec3& c) {
    const int32_t ux = SubWrap(b.X, a.X), uy = SubWrap(b.Y, a.Y), uz = SubWrap(b.Z, a.Z);
    const int32_t vx = SubWrap(c.X, a.X), vy = SubWrap(c.Y, a.Y), vz = SubWrap(c.Z, a.Z);
    const int32_t nx = SubWrap(MulWrap(uy, vz), MulWrap(uz, vy));
    const int32_t ny = SubWrap(MulWrap(uz, vx), MulWrap(ux, vz));
    const int32_t nz = SubWrap(MulWrap(ux, vy), MulWrap(uy, vx));
    const double length = std::sqrt(double(nx) * nx + double(ny) * ny + double(nz) * nz + 1.0);
    return {float(double(nx) * 100.0 / length), float(double(ny) * 100.0 / length),
            float(double(nz) * 100.0 / length)};
}

// The slots of one vertex: the first 99 summed in order, the 100th kept apart because later faces
// overwrite it.
struct SlotSum {
    double X = 0, Y = 0, Z = 0;
    Slot Last{};
    int32_t Count = 0;

    // After 99 slots each new one replaces Last, so a vertex named by 150 faces averages faces 1
    // to 99 and face 150.
    void Add(const Slot& s) {
        if (Count < 99) {
            X += s.X;
            Y += s.Y;
            Z += s.Z;
            ++Count;
        } else {
            Last = s;
            Count = 100;
        }
    }
    // Two slots with z 70.7 and 99.99 average 85.345, which is rounded to 85.
    TVec3 Average() const {
        if (Count == 0) return {};
        double x = X, y = Y, z = Z;
        if (Count == 100) {
            x += Last.X;
            y += Last.Y;
            z += Last.Z;
        }
        return {RoundToInt32(x / Count), RoundToInt32(y / Count), RoundToInt32(z / Count)};
    }
};

// s of "SPHERE" and "CILINDER": the turn about the y axis, 0 to 1. The negations are integer ones,
// so that a coordinate of 0 gives +0 to atan2.
double TurnAboutY(int32_t x, double z) {
    constexpr double pi = std::numbers::pi;
    // atan2 lies in -pi..pi, so the turn lies in 0..1; x = 0 with z = 1 gives 0.5. The 64-bit
    // negation also covers INT32_MIN.
    double s = std::atan2(double(-int64_t(x)), z) + pi;
    return s >= 0 ? s / (2 * pi) : s + 2 * pi;
}

struct AxisMap {
    int8_t UAxis, USign, VAxis, VSign;
};

// Modes 4 to 27: the axes (0 x, 1 y, 2 z) and signs u and v are taken from.
constexpr AxisMap kAxisMaps[24] = {
    {0, 1, 1, 1},  {0, -1, 1, 1},  {0, 1, 1, -1},  {0, -1, 1, -1},   // 4-7
    {1, 1, 0, 1},  {1, -1, 0, 1},  {1, 1, 0, -1},  {1, -1, 0, -1},   // 8-11
    {2, 1, 0, 1},  {2, 1, 0, -1},  {2, -1, 0, 1},  {2, -1, 0, -1},   // 12-15
    {0, 1, 2, 1},  {0, 1, 2, -1},  {0, -1, 2, 1},  {0, -1, 2, -1},   // 16-19
    {1, 1, 2, 1},  {1, 1, 2, -1},  {1, -1, 2, 1},  {1, -1, 2, -1},   // 20-23
    {2, 1, 1, 1},  {2, 1, 1, -1},  {2, -1, 1, 1},  {2, -1, 1, -1},   // 24-27
};

}  // namespace

// Zero counts are valid. The size test cannot overflow for 16-bit counts: V = 2 and F = 1 need 4 +
// 12 + 6 = 22 bytes.
bool ParseMesh(const uint8_t* data, size_t size, TMeshData& mesh) {
    mesh = {};
    if (size < 4) return false;
    const int32_t v = Int16At(data), f = Int16At(data + 2);
    if (v < 0 || f < 0 || size < 4 + size_t(v) * 6 + size_t(f) * 6) return false;
    TMeshData m;
    m.Vertices.resize(size_t(v));
    m.Faces.resize(size_t(f));
    const uint8_t* p = data + 4;
    for (TVec3& vertex : m.Vertices) {
        vertex = {Int16At(p), Int16At(p + 2), Int16At(p + 4)};
        p += 6;
    }
    for (TFaceIndices& face : m.Faces) {
        face = {Int16At(p), Int16At(p + 2), Int16At(p + 4)};
        p += 6;
        // With V = 0 any face fails the parse.
        for (int32_t n : {face.A, face.B, face.C})
            if (n < 1 || n > v) return false;
    }
    mesh = std::move(m);
    return true;
}

std::vector<uint8_t> EncodeMesh(const TMeshData& mesh) {
    std::vector<uint8_t> out;
    out.reserve(4 + 6 * (mesh.Vertices.size() + mesh.Faces.size()));
    PutInt16(out, int32_t(mesh.Vertices.size()));
    PutInt16(out, int32_t(mesh.Faces.size()));
    for (const TVec3& v : mesh.Vertices)
        for (int32_t c : {v.X, v.Y, v.Z}) PutInt16(out, c);
    for (const TFaceIndices& f : mesh.Faces)
        for (int32_t n : {f.A, f.B, f.C}) PutInt16(out, n);
    return out;
}

double FileCoordinate(int32_t coordinate, double scale) { return scale != 0 ? coordinate / scale : 0.0; }

// Face numbers must lie in 1..points.size(), as ParseMesh ensures, because they index points and
// sums directly.
std::vector<TVec3> VertexNormals(const std::vector<TVec3>& points, const std::vector<TFaceIndices>& faces) {
    std::vector<SlotSum> sums(points.size());
    for (const TFaceIndices& f : faces) {
        const Slot slot = FaceSlot(points[size_t(f.A - 1)], points[size_t(f.B - 1)], points[size_t(f.C - 1)]);
        // A face that names a vertex twice counts once for it.
        sums[size_t(f.A - 1)].Add(slot);
        // With the next line, a face {4, 4, 7} adds its slot to vertex 4 once and to vertex 7
        // once.
        if (f.B != f.A) sums[size_t(f.B - 1)].Add(slot);
        if (f.C != f.A && f.C != f.B) sums[size_t(f.C - 1)].Add(slot);
    }
    std::vector<TVec3> normals(points.size());
    for (size_t i = 0; i < points.size(); ++i) normals[i] = sums[i].Average();
    return normals;
}

std::vector<TVec3> TextureCoordinates(int32_t mode, const std::vector<TVec3>& vertices,
                                      const std::array<double, 3>& scale, const std::vector<TVec3>& normals) {
    if (mode < 0 || mode >= kMappingModes) mode = 2;
    const size_t n = vertices.size();
    std::vector<TVec3> uv(n);
    const auto file = [&](size_t i, int axis) { return FileCoordinate(Component(vertices[i], axis), scale[size_t(axis)]); };
    const auto rounded = [&](size_t i, int axis) { return RoundToInt32(file(i, axis)); };

    if (mode == 0) return uv;
    if (mode == 1) {
        // Normals from VertexNormals stay within +-100, so % 255 leaves them as they are and u and
        // v fall in 28..228.
        for (size_t i = 0; i < n; ++i) uv[i] = {normals[i].Y % 255 + 128, normals[i].X % 255 + 128, 0};
        return uv;
    }
    if (mode == 2 || mode == 3) {
        constexpr double pi = std::numbers::pi;
        for (size_t i = 0; i < n; ++i) {
            const int32_t x = rounded(i, 0), y = rounded(i, 1), zi = rounded(i, 2);
            // A zero z becomes 0.0001 so that atan2 and the root see a small positive z.
            const double z = zi == 0 ? 0.0001 : double(zi);
            const double s = TurnAboutY(x, z);
            if (mode == 3) {
                uv[i] = {RoundToInt32(s * 255), y % 255 + 128, 0};
                continue;
            }
            // Above the centre (negative y) the elevation maps to 0..0.5, below it to 0.5..1: y =
            // -10 at distance 10 gives u = 64, y = 10 gives 191, y = 0 gives 255.
            double t = std::atan2(double(-int64_t(y)), std::sqrt(double(x) * x + z * z));
            t = t > 0 ? t / pi : (pi - std::fabs(t)) / pi;
            uv[i] = {RoundToInt32(t * 255), RoundToInt32(s * 255), 0};
        }
        return uv;
    }
    // Axis projections: each coordinate scaled so that the largest rounded file coordinate of its
    // axis reaches 127, then centred on 128.
    std::array<double, 3> factor{};
    for (int axis = 0; axis < 3; ++axis) {
        int64_t largest = 0;
        // File coordinates from -50 to 40 give factor 2.54: -50 maps to 1 and 40 to 230. An axis
        // of zeros keeps factor 1.
        for (size_t i = 0; i < n; ++i) largest = std::max(largest, std::abs(int64_t(rounded(i, axis))));
        factor[size_t(axis)] = largest == 0 ? 1.0 : 127.0 / double(largest);
    }
    const AxisMap& map = kAxisMaps[mode - 4];
    for (size_t i = 0; i < n; ++i) {
        const double u = map.USign * file(i, map.UAxis) * factor[size_t(map.UAxis)];
        const double v = map.VSign * file(i, map.VAxis) * factor[size_t(map.VAxis)];
        uv[i] = {AddWrap(RoundToInt32(u), 128), AddWrap(RoundToInt32(v), 128), 0};
    }
    return uv;
}

}  // namespace quarn::soft3d
