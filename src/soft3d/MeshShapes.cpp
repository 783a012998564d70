/*
 * Builds closed cube, sphere and cylinder meshes around the origin. Each builder pushes its
 * vertices first, then lists its faces by 1-based vertex numbers computed from its layout, and
 * finally calls OrientOutward, which reverses each face whose normal points at the origin, so the
 * builders may list faces in either winding.
 */
#include "soft3d/MeshShapes.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace quarn::soft3d {
namespace {

// Turns every face whose normal points towards the origin (the shapes here are convex around it).
void OrientOutward(TMeshData& mesh) {
    // The normal's dot product with the sum of the corners (three times the centre) is negative
    // when it points inward, and swapping B and C reverses it. Cube face {1, 2, 4} at z = -half
    // has N = (0, 0, 4 half²) and a corner sum z of -3 half, so it becomes {1, 4, 2}.
    for (TFaceIndices& f : mesh.Faces) {
        const TVec3& a = mesh.Vertices[size_t(f.A - 1)];
        const TVec3& b = mesh.Vertices[size_t(f.B - 1)];
        const TVec3& c = mesh.Vertices[size_t(f.C - 1)];
        const int64_t ux = b.X - a.X, uy = b.Y - a.Y, uz = b.Z - a.Z;
        const int64_t vx = c.X - a.X, vy = c.Y - a.Y, vz = c.Z - a.Z;
        const int64_t nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        const int64_t cx = int64_t(a.X) + b.X + c.X, cy = int64_t(a.Y) + b.Y + c.Y, cz = int64_t(a.Z) + b.Z + c.Z;
        if (nx * cx + ny * cy + nz * cz < 0) std::swap(f.B, f.C);
    }
}

}  // namespace

TMeshData MakeCube(int32_t half) {
    TMeshData mesh;
    for (int i = 0; i < 8; ++i)
        mesh.Vertices.push_back({i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half});
    // Two triangles per side, numbered from 1: corner i has x from bit 0, y from bit 1, z from bit 2.
    const int32_t sides[6][4] = {{1, 2, 4, 3}, {5, 6, 8, 7}, {1, 2, 6, 5}, {3, 4, 8, 7}, {1, 3, 7, 5}, {2, 4, 8, 6}};
    // Each side's four corners run round the quad, which is split along the diagonal from s[0] to
    // s[2].
    for (const auto& s : sides) {
        mesh.Faces.push_back({s[0], s[1], s[2]});
        mesh.Faces.push_back({s[0], s[2], s[3]});
    }
    OrientOutward(mesh);
    return mesh;
}

TMeshData MakeSphere(int32_t radius, int32_t slices, int32_t stacks) {
    TMeshData mesh;
    constexpr double pi = std::numbers::pi;
    mesh.Vertices.push_back({0, -radius, 0});
    // Ring i lies at theta = pi i / stacks, so ring 1 is nearest vertex 1 at y = -radius, the top
    // on a y-down screen.
    for (int32_t i = 1; i < stacks; ++i) {
        const double theta = pi * i / stacks;
        for (int32_t j = 0; j < slices; ++j) {
            const double phi = 2 * pi * j / slices;
            mesh.Vertices.push_back({int32_t(std::lround(radius * std::sin(theta) * std::cos(phi))),
                                     int32_t(std::lround(-radius * std::cos(theta))),
                                     int32_t(std::lround(radius * std::sin(theta) * std::sin(phi)))});
        }
    }
    mesh.Vertices.push_back({0, radius, 0});
    // The last vertex pushed, number (stacks - 1) x slices + 2.
    const int32_t bottom = int32_t(mesh.Vertices.size());
    // j % slices closes each ring: with 8 slices, ring(1, 8) is ring(1, 0) = 2, and ring(2, 3) =
    // 13. The numbering needs stacks >= 2.
    const auto ring = [slices](int32_t i, int32_t j) { return 2 + (i - 1) * slices + (j % slices); };
    for (int32_t j = 0; j < slices; ++j) {
        mesh.Faces.push_back({1, ring(1, j), ring(1, j + 1)});
        for (int32_t i = 1; i + 1 < stacks; ++i) {
            mesh.Faces.push_back({ring(i, j), ring(i + 1, j), ring(i + 1, j + 1)});
            mesh.Faces.push_back({ring(i, j), ring(i + 1, j + 1), ring(i, j + 1)});
        }
        mesh.Faces.push_back({ring(stacks - 1, j), bottom, ring(stacks - 1, j + 1)});
    }
    OrientOutward(mesh);
    return mesh;
}

TMeshData MakeCylinder(int32_t radius, int32_t halfDepth, int32_t slices) {
    TMeshData mesh;
    constexpr double pi = std::numbers::pi;
    mesh.Vertices.push_back({0, 0, -halfDepth});
    mesh.Vertices.push_back({0, 0, halfDepth});
    for (const int32_t z : {-halfDepth, halfDepth})
        for (int32_t j = 0; j < slices; ++j) {
            const double phi = 2 * pi * j / slices;
            mesh.Vertices.push_back({int32_t(std::lround(radius * std::cos(phi))), int32_t(std::lround(radius * std::sin(phi))), z});
        }
    // Front rim vertices are numbers 3 to slices + 2 at z = -halfDepth and the back ones follow;
    // vertices 1 and 2 are the centres of the two faces.
    const auto front = [slices](int32_t j) { return 3 + j % slices; };
    const auto back = [slices](int32_t j) { return 3 + slices + j % slices; };
    for (int32_t j = 0; j < slices; ++j) {
        mesh.Faces.push_back({1, front(j), front(j + 1)});
        mesh.Faces.push_back({2, back(j + 1), back(j)});
        mesh.Faces.push_back({front(j), back(j), back(j + 1)});
        mesh.Faces.push_back({front(j), back(j + 1), front(j + 1)});
    }
    OrientOutward(mesh);
    return mesh;
}

}  // namespace quarn::soft3d
