#pragma once
// The mesh file (little-endian, no header): vertex count V and face count F as signed 16-bit
// numbers, V vertices of three signed 16-bit coordinates, F faces of three signed 16-bit vertex
// numbers counted from 1. And what the scene derives from a mesh: vertex normals and texture
// coordinates.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarn::soft3d {

struct TVec3 {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Z = 0;
    bool operator==(const TVec3&) const = default;
};

// Vertex numbers of one triangle, counted from 1.
struct TFaceIndices {
    int32_t A = 0;
    int32_t B = 0;
    int32_t C = 0;
    bool operator==(const TFaceIndices&) const = default;
};

struct TMeshData {
    std::vector<TVec3> Vertices;  // file coordinates
    std::vector<TFaceIndices> Faces;
};

// False when the data is damaged: shorter than its counts say, a negative count, or a face number
// outside 1..V. Bytes after the faces are ignored. Nothing outside [data, data + size) is read.
bool ParseMesh(const uint8_t* data, size_t size, TMeshData& mesh);
// The file bytes of a mesh (coordinates and numbers are cut to 16 bits).
std::vector<uint8_t> EncodeMesh(const TMeshData& mesh);

// A coordinate divided by its load scale (0 for a scale of 0).
double FileCoordinate(int32_t coordinate, double scale);

// Vertex normals of length at most 100 from the face normals around each vertex, in the mesh's
// file coordinates (every coordinate divided by its scale and rounded). Per vertex, the faces that
// name it are taken in file order; each gives N = (B - A) x (C - A) in 32-bit integers and the
// 32-bit float slot N * 100 / sqrt(|N|^2 + 1); up to 100 slots are kept (from the 100th face on the
// last slot is overwritten), and the normal is their average, each component rounded. A vertex no
// face names gets (0, 0, 0).
std::vector<TVec3> VertexNormals(const std::vector<TVec3>& fileCoordinates, const std::vector<TFaceIndices>& faces);

// The 28 mapping modes: 0 "STOREDUV" (0, 0 everywhere), 1 "NORMALSXY", 2 "SPHERE", 3 "CILINDER",
// 4 to 27 the axis projections; any other code maps as 2. Each result is (u, v, 0) in texels.
inline constexpr int kMappingModes = 28;
std::vector<TVec3> TextureCoordinates(int32_t mappingMode, const std::vector<TVec3>& vertices,
                                      const std::array<double, 3>& scale, const std::vector<TVec3>& normals);

}  // namespace quarn::soft3d
