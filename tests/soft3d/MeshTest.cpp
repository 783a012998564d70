// The mesh file, vertex normals, the 28 mapping modes and the sine tables, against the formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <numbers>
#include <random>
#include <vector>

#include "SceneReference.h"
#include "soft3d/Mesh.h"
#include "soft3d/MeshShapes.h"
#include "soft3d/Trig.h"

namespace quarn::soft3d {
namespace {

std::vector<uint8_t> Words(std::initializer_list<int> words) {
    std::vector<uint8_t> out;
    for (int w : words) {
        out.push_back(uint8_t(w));
        out.push_back(uint8_t(w >> 8));
    }
    return out;
}

TEST(MeshFile, ReadsCountsVerticesAndFaces) {
    TMeshData mesh;
    const auto bytes = Words({3, 1, 10, -20, 30, -32768, 32767, 0, 1, 2, 3, 1, 2, 3, /* ignored: */ 77});
    ASSERT_TRUE(ParseMesh(bytes.data(), bytes.size(), mesh));
    EXPECT_EQ(mesh.Vertices, (std::vector<TVec3>{{10, -20, 30}, {-32768, 32767, 0}, {1, 2, 3}}));
    EXPECT_EQ(mesh.Faces, (std::vector<TFaceIndices>{{1, 2, 3}}));
    EXPECT_EQ(EncodeMesh(mesh), std::vector<uint8_t>(bytes.begin(), bytes.end() - 2));
    const auto empty = Words({0, 0});
    EXPECT_TRUE(ParseMesh(empty.data(), empty.size(), mesh));
    EXPECT_TRUE(mesh.Vertices.empty() && mesh.Faces.empty());
}

TEST(MeshFile, DamagedMeshesAreRefused) {
    const std::vector<std::vector<uint8_t>> damaged = {
        {},
        {3, 0, 0},                                    // cut inside the counts
        Words({-1, 0}),                               // negative vertex count
        Words({0, -5}),                               // negative face count
        Words({1, 0, 1, 2}),                          // vertex cut short
        Words({3, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 2}),  // face cut short
        Words({32767, 32767, 1, 2, 3}),               // counts far beyond the data
        Words({3, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 2, 3}),  // face number 0
        Words({3, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 2, 4}),  // face number V + 1
        Words({3, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, -2, 3}),  // negative face number
        Words({0, 1, 1, 1, 1}),                       // a face without vertices
    };
    for (const auto& bytes : damaged) {
        TMeshData mesh;
        mesh.Vertices.resize(2);
        EXPECT_FALSE(ParseMesh(bytes.data(), bytes.size(), mesh)) << bytes.size();
        EXPECT_TRUE(mesh.Vertices.empty() && mesh.Faces.empty());
    }
}

std::vector<test::Vec3> AsRef(const std::vector<TVec3>& v) {
    std::vector<test::Vec3> out;
    for (const TVec3& p : v) out.push_back({p.X, p.Y, p.Z});
    return out;
}
std::vector<test::Vec3> AsRef(const std::vector<TFaceIndices>& v) {
    std::vector<test::Vec3> out;
    for (const TFaceIndices& f : v) out.push_back({f.A, f.B, f.C});
    return out;
}

// A fan of n faces around vertex 1 on a bumpy rim, so that the faces' normals differ and the 100th
// slot rule shows; a face naming vertex 2 twice; a vertex that no face names.
TMeshData Fan(int n, std::mt19937& rng) {
    TMeshData m;
    m.Vertices.push_back({0, 0, 0});
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        m.Vertices.push_back({int32_t(std::lround(300 * std::cos(a))), int32_t(rng() % 200) - 100,
                              int32_t(std::lround(300 * std::sin(a)))});
    }
    for (int i = 0; i < n; ++i) m.Faces.push_back({1, i + 2, i + 3});
    m.Faces.push_back({2, 2, 3});
    m.Vertices.push_back({5, 5, 5});
    return m;
}

// The shapes are closed (every edge is run once each way by two faces) and every face's normal
// points away from the centre.
TEST(MeshShapes, ClosedAndFacingOutwards) {
    for (const TMeshData& m : {MakeCube(30), MakeSphere(80, 14, 9), MakeCylinder(90, 12, 20)}) {
        std::map<std::pair<int32_t, int32_t>, int> edges;
        for (const TFaceIndices& f : m.Faces) {
            const int32_t corner[] = {f.A, f.B, f.C};
            for (int k = 0; k < 3; ++k) ++edges[{corner[k], corner[(k + 1) % 3]}];
            const TVec3 &a = m.Vertices[size_t(f.A - 1)], &b = m.Vertices[size_t(f.B - 1)], &c = m.Vertices[size_t(f.C - 1)];
            const int64_t ux = b.X - a.X, uy = b.Y - a.Y, uz = b.Z - a.Z, vx = c.X - a.X, vy = c.Y - a.Y, vz = c.Z - a.Z;
            const int64_t n[3] = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
            EXPECT_GT(n[0] * (a.X + b.X + c.X) + n[1] * (a.Y + b.Y + c.Y) + n[2] * (a.Z + b.Z + c.Z), 0);
        }
        for (const auto& [edge, count] : edges) {
            EXPECT_EQ(count, 1);
            EXPECT_EQ(edges.count({edge.second, edge.first}), 1u);
        }
    }
    const TMeshData coin = MakeCylinder(90, 12, 20);
    EXPECT_EQ(coin.Vertices.size(), 42u);
    EXPECT_EQ(coin.Faces.size(), 80u);
    EXPECT_EQ(coin.Vertices[2], (TVec3{90, 0, -12}));
}

TEST(MeshNormals, AverageOfTheFirstHundredFaceSlotsAsTheFormulaGives) {
    std::mt19937 rng(1);
    for (const TMeshData& m : {Fan(60, rng), Fan(99, rng), Fan(100, rng), Fan(150, rng), MakeSphere(80, 14, 9), MakeCube(30)}) {
        const auto normals = VertexNormals(m.Vertices, m.Faces);
        EXPECT_EQ(AsRef(normals), test::RefNormals(AsRef(m.Vertices), AsRef(m.Faces)));
        for (const TVec3& n : normals) EXPECT_LE(n.X * n.X + n.Y * n.Y + n.Z * n.Z, 10175);  // (100 + sqrt(3) / 2)^2: rounded components
    }
    // The cube's corner normals point outwards along the diagonals.
    const TMeshData cube = MakeCube(30);
    const auto normals = VertexNormals(cube.Vertices, cube.Faces);
    for (size_t i = 0; i < cube.Vertices.size(); ++i) {
        EXPECT_GT(normals[i].X * cube.Vertices[i].X, 0);
        EXPECT_GT(normals[i].Z * cube.Vertices[i].Z, 0);
    }
    const TMeshData fan = Fan(150, rng);
    EXPECT_EQ(VertexNormals(fan.Vertices, fan.Faces).back(), (TVec3{0, 0, 0}));
}

TEST(MeshMapping, EveryModeFollowsItsFormula) {
    std::mt19937 rng(2);
    TMeshData m = MakeSphere(90, 10, 7);
    m.Vertices.push_back({0, 40, -70});  // x = 0: atan2 sees +0, so the turn is a whole one
    m.Vertices.push_back({12, 300, 0});   // z = 0 becomes 0.0001; tall: the cylinder's v leaves 0..255
    const std::vector<std::array<double, 3>> scales = {{1, 1, 1}, {0.5, 2, 1.5}, {-1, 1, 3}, {0, 1, 1}};
    for (const auto& scale : scales) {
        std::vector<TVec3> vertices;
        for (const TVec3& v : m.Vertices)
            vertices.push_back({int32_t(std::nearbyint(v.X * scale[0])), int32_t(std::nearbyint(v.Y * scale[1])),
                                int32_t(std::nearbyint(v.Z * scale[2]))});
        const auto normals = VertexNormals(m.Vertices, m.Faces);
        for (int mode = -1; mode <= 29; ++mode)
            EXPECT_EQ(AsRef(TextureCoordinates(mode, vertices, scale, normals)),
                      test::RefTexCoords(mode, AsRef(vertices), scale, AsRef(normals)))
                << "mode " << mode << " scale " << scale[0] << "," << scale[1] << "," << scale[2];
    }
}

TEST(MeshMapping, KnownValues) {
    // "OBJECTSXY" on x from -50 to 50: u from 1 to 255, 128 at x = 0.
    const std::vector<TVec3> v = {{-50, 0, 0}, {0, 10, 0}, {50, -20, 0}};
    const auto uv = TextureCoordinates(4, v, {1, 1, 1}, std::vector<TVec3>(3));
    EXPECT_EQ(uv[0].X, 1);
    EXPECT_EQ(uv[1].X, 128);
    EXPECT_EQ(uv[2].X, 255);
    EXPECT_EQ(uv[2].Y, 1);  // y's largest is 20
    for (const TVec3& t : TextureCoordinates(0, v, {1, 1, 1}, std::vector<TVec3>(3))) EXPECT_EQ(t, (TVec3{0, 0, 0}));
    const auto normals = TextureCoordinates(1, v, {1, 1, 1}, {{10, -100, 0}, {-254, 300, 0}, {0, 0, 100}});
    EXPECT_EQ(normals[0], (TVec3{28, 138, 0}));
    EXPECT_EQ(normals[1], (TVec3{173, -126, 0}));  // 300 mod 255 = 45; -254 mod 255 = -254
    // A vertex straight ahead of the centre (x = 0, z < 0) is at the seam: s = 1.
    EXPECT_EQ(TextureCoordinates(2, {{0, 0, -10}}, {1, 1, 1}, {{0, 0, 0}})[0].Y, 255);
}

TEST(SineTables, EntriesAndAngles) {
    EXPECT_EQ(Sin1024(0), 0);
    EXPECT_EQ(Cos1024(0), 1024);
    EXPECT_EQ(Sin1024(9000), 1024);
    EXPECT_EQ(Cos1024(9000), 0);
    EXPECT_EQ(Sin1024(3000), 512);
    EXPECT_EQ(Sin1024(36000), Sin1024(0));
    EXPECT_EQ(Cos1024(36000), Cos1024(0));
    EXPECT_EQ(ReduceAngle(36000), 0);
    EXPECT_EQ(ReduceAngle(-9000), 27000);
    EXPECT_EQ(ReduceAngle(45000), 9000);
    EXPECT_EQ(ReduceAngle(INT32_MIN), ((INT32_MIN % 36000) + 36000) % 36000);
    for (int32_t i = 0; i < 36000; ++i) {
        const double r = i * std::numbers::pi / 18000;
        ASSERT_EQ(Sin1024(i), test::Nearest(std::sin(r) * 1024)) << i;
        ASSERT_EQ(Cos1024(i), test::Nearest(std::cos(r) * 1024)) << i;
    }
}

}  // namespace
}  // namespace quarn::soft3d
