// The 3D scene: whole small scenes (a cube and a globe in every render mode, turned, with and
// without the z-buffer, at 16 and 15 bits) against the reference pipeline, and the cases the
// scene must get right by itself: projection, culling, the depth order, bounds, loading from files
// and packages, textures of any size, damaged meshes and the scene's life cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "SceneReference.h"
#include "platform/GccFalsePositive.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "media/picture/Picture.h"
#include "media/package/Resource.h"
#include "pack/PackageWriter.h"
#include "soft3d/MeshShapes.h"
#include "soft3d/Scene.h"

namespace quarn {
namespace {

using soft3d::TMeshData;
using test::ReadBytes;
using test::WriteBytes;
using Texture = std::vector<uint16_t>;

// Copies the mesh's vertices in file order into the reference's vector type, so the reference
// starts from the same coordinates the scene loads from the encoded file.
std::vector<test::Vec3> RefVertices(const TMeshData& m) {
    std::vector<test::Vec3> v;
    for (const auto& p : m.Vertices) v.push_back({p.X, p.Y, p.Z});
    return v;
}
// Copies each face's three vertex numbers unchanged; they count from 1, as Triangle shows with
// faces {1, 2, 3} over three vertices, so the reference must read them the same way.
std::vector<test::Vec3> RefFaces(const TMeshData& m) {
    std::vector<test::Vec3> v;
    for (const auto& f : m.Faces) v.push_back({f.A, f.B, f.C});
    return v;
}

// A frame of W x H pixels at 15 or 16 bits in a temporary folder, with a scene on it whose
// messages are collected, and the reference frame beside it.
struct Stage {
    // Declared first, so it is built before the frame and the scene and torn down after them.
    test::TempDir Dir;
    int W, H, Bits;
    // Two bytes per pixel with a pitch of W * 2, filled with 0x5A so every untouched pixel reads
    // 0x5A5A; Count(0x5A5A) then gives the number of pixels nothing drew on.
    std::vector<uint8_t> Frame;
    std::unique_ptr<TVN3D> Scene;
    // Only the first string of each message is kept; the second argument of the sink is dropped.
    std::vector<std::string> Messages;
    test::RefFrame Ref;
    std::vector<test::RefObject> RefObjects;
    // Each block is what Picture expects the scene to build from the BMP it wrote; RefObjects hold
    // raw pointers into these blocks.
    std::vector<Texture> Blocks;  // the expected textures, kept alive for the reference

    explicit Stage(int bits = 16, int w = 160, int h = 120) : W(w), H(h), Bits(bits), Frame(size_t(w) * h * 2, 0x5A), Ref(w, h) {
        // Pitch in bytes is w * 2, matching Frame's layout; the pixel format follows the stage's
        // 15 or 16 bits.
        const SurfaceView view{w, h, w * 2, Frame.data(), PixelFormat::FromBits(bits)};
        // The window passed is rows 0 to h - 1 and columns 0 to w - 1, so the whole frame.
        Scene = std::make_unique<TVN3D>(view, 0, h - 1, 0, w - 1);
        // The sink captures this, so a Stage must stay where it was built for as long as the scene
        // can send messages.
        Scene->SetMessageSink([this](const std::string& text, const std::string&) { Messages.push_back(text); });
        // The reference starts with the same 0x5A5A background as the frame, so pixels neither
        // side draws still compare equal.
        std::fill(Ref.Pixels.begin(), Ref.Pixels.end(), 0x5A5A);
        // Room for 16 expected textures is set aside up front; no test here adds more than that to
        // one stage.
        Blocks.reserve(16);
    }
    // Pixels are read low byte first: the bytes 0x34, 0x12 give 0x1234, and the untouched 0x5A,
    // 0x5A give 0x5A5A.
    uint16_t Get(int x, int y) const { return uint16_t(Frame[(size_t(y) * W + x) * 2] | Frame[(size_t(y) * W + x) * 2 + 1] << 8); }
    int Count(uint16_t p) const {
        int n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) n += Get(x, y) == p;
        return n;
    }
    // A BMP texture file; its expected block.
    const uint16_t* Picture(const std::string& name, int w, int h, int seed) {
        // The same size and seed always give the same pattern, so two stages can build matching
        // pictures.
        const auto bgr = test::RefPatternBgr(w, h, seed);
        WriteBmp24(name, w, h, bgr.data());
        // The expected block is built at the stage's bit depth, from the same BGR data that went
        // into the file.
        Blocks.push_back(test::RefTextureBlock(bgr, w, h, Bits));
        return Blocks.back().data();
    }
    TObject3DRec* Add(const std::string& meshName, const TMeshData& mesh, test::RefObject ref, const std::string& t1 = "t1.bmp",
                      const std::string& t2 = "t2.bmp") {
        // The mesh is written to a file first because AddObject loads it by name; the empty first
        // argument means no package.
        WriteBytes(meshName, soft3d::EncodeMesh(mesh));
        // The false argument asks for no 5-5-5 conversion; mapping, render mode, screen position,
        // the three scales and two-sidedness are taken from ref.
        TObject3DRec* o = Scene->AddObject("", meshName, t1, t2, false, ref.Mapping, ref.Render, ref.ScreenX, ref.ScreenY,
                                           ref.Scale[0], ref.Scale[1], ref.Scale[2], ref.TwoSided);
        // The angles and visibility are not AddObject arguments, so they are set on the returned
        // record to match ref.
        o->Alpha = ref.Alpha, o->Beta = ref.Beta, o->Gamma = ref.Gamma, o->Visible = ref.Visible;
        ref.FileVertices = RefVertices(mesh);
        ref.Faces = RefFaces(mesh);
        RefObjects.push_back(ref);
        return o;
    }
    // Renders both; the first difference, or empty.
    std::string RenderBoth(bool z) {
        // The reference renders with the scene's current Zoom, so a zoom set on the scene needs no
        // second setting.
        Scene->Render();
        test::RefRender(Ref, RefObjects, Scene->Zoom, z);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // Stops at the first pixel that differs in row-major order and reports both
                // values, so a failure names one place to look.
                if (Get(x, y) != Ref.Pixel(x, y))
                    return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") " + std::to_string(Get(x, y)) +
                           " reference " + std::to_string(Ref.Pixel(x, y));
                // Depths are compared only with the z-buffer on; the buffer is read as W entries
                // per row.
                if (z && Scene->ZBuffer()[size_t(y) * W + x] != Ref.Depth(x, y)) return "depth at " + std::to_string(x) + "," + std::to_string(y);
            }
        // An empty string means every pixel, and every depth when z is set, matched.
        return {};
    }
};

struct Angles {
    // In hundredths of a degree: ProjectionOfKnownVertices shows 9000 as a quarter turn and 36000
    // as a full one.
    int32_t Alpha, Beta, Gamma;
};

TEST(Scene, CubesAndGlobesInEveryModeEqualTheReference) {
    // A rest pose, an ordinary pose, full and three-quarter turns with a negative one, and odd
    // values not on any quarter.
    const Angles angles[] = {{0, 0, 0}, {3000, 4500, 1200}, {36000, 27000, -9000}, {12345, 200, 33333}};
    // Counts across all 96 stages (two depths, z-buffer on and off, six modes, four poses), so the
    // cube goes through every mapping mode many times.
    int mapping = 0;
    for (int bits : {16, 15})
        for (bool z : {true, false})
            for (int render : {1, 2, 3, 4, 5, 0})
                for (const Angles& a : angles) {
                    // A new stage per case, so files, frame, messages and reference start afresh.
                    Stage s(bits);
                    test::RefObject cube, globe;
                    // Both objects share the two textures; the blocks behind the pointers stay in
                    // s.Blocks for the whole stage.
                    cube.T1 = globe.T1 = s.Picture("t1.bmp", 256, 256, 1);
                    cube.T2 = globe.T2 = s.Picture("t2.bmp", 256, 256, 2);
                    cube.Render = globe.Render = render;
                    cube.Mapping = mapping++ % soft3d::kMappingModes;
                    globe.Mapping = render == 4 ? 3 : 2;
                    cube.Alpha = a.Alpha, cube.Beta = a.Beta, cube.Gamma = a.Gamma;
                    // The globe's angles are the cube's shuffled, with Beta moved by 700, so the
                    // two objects are never posed alike.
                    globe.Alpha = a.Gamma, globe.Beta = a.Alpha + 700, globe.Gamma = a.Beta;
                    cube.ScreenX = 55, cube.ScreenY = 60;
                    // Wire lines are drawn inside the window here; the textured globe also crosses its edge.
                    globe.ScreenX = render == 1 ? 105 : 140, globe.ScreenY = 62;
                    // The globe is stretched by a quarter along y only, so scaling per axis is
                    // exercised.
                    globe.Scale = {1, 1.25, 1};
                    s.Scene->Zoom = 300;
                    s.Add("cube.3d", soft3d::MakeCube(35), cube);
                    s.Add("globe.3d", soft3d::MakeSphere(40, 12, 7), globe);
                    // Activated only after both objects are added; LifeCycle shows that rendering
                    // before Activate draws nothing.
                    s.Scene->Activate(z);
                    ASSERT_EQ(s.RenderBoth(z), "") << "bits " << bits << " z " << z << " render " << render << " angles "
                                                   << a.Alpha << "," << a.Beta << "," << a.Gamma;
                    EXPECT_TRUE(s.Messages.empty());
                }
}

TEST(Scene, TwoSidedTallAndOverlappingObjectsEqualTheReference) {
    for (bool z : {true, false}) {
        Stage s;
        test::RefObject a, b, c;
        a.T1 = b.T1 = c.T1 = s.Picture("t1.bmp", 256, 256, 3);
        a.T2 = b.T2 = c.T2 = s.Picture("t2.bmp", 256, 256, 4);
        // Three times taller than wide, so the globe's texture coordinates run past a 256-texel
        // row.
        a.Render = 2, a.Mapping = 3, a.Scale = {1, 3, 1}, a.ScreenX = 80, a.ScreenY = 60, a.Beta = 2000;  // v beyond 255
        b.Render = 3, b.TwoSided = true, b.Mapping = 12, b.ScreenX = 90, b.ScreenY = 70, b.Gamma = 8000;
        c.Render = 4, c.Mapping = 0, c.ScreenX = 70, c.ScreenY = 50, c.Alpha = 1000;  // STOREDUV: (0, 0)
        s.Scene->Zoom = 250;
        // The records are kept so the loop below can turn each object in the scene as it turns its
        // reference copy.
        TObject3DRec* objects[] = {s.Add("a.3d", soft3d::MakeSphere(30, 10, 6), a), s.Add("b.3d", soft3d::MakeCube(30), b),
                                   s.Add("c.3d", soft3d::MakeCube(20), c)};
        s.Scene->Activate(z);
        ASSERT_EQ(s.RenderBoth(z), "") << z;
        // Turned on, frame after frame over the last one, the objects stay equal to the reference.
        for (int frame = 1; frame <= 5; ++frame)
            for (size_t i = 0; i < 3; ++i) {
                // The same change goes to the scene's record and to the reference object; Beta
                // grows by 1500 times the frame number, so after frame 5 a's Beta is 2000 + 1500 *
                // 15 = 24500.
                objects[i]->Beta += 1500 * frame;
                objects[i]->Gamma -= 700;
                s.RefObjects[i].Beta += 1500 * frame;
                s.RefObjects[i].Gamma -= 700;
                // Neither Frame nor Ref.Pixels is refilled, so each render lands over the previous
                // picture on both sides and leftover pixels must match too.
                ASSERT_EQ(s.RenderBoth(z), "") << z << " frame " << frame;
            }
    }
}

// The expected values fit x * Zoom / d with d = z + 400 at a starting Zoom of 200: (100, 50, 0)
// gives 100 * 200 / 400 = 50 and 25; where d is zero or negative the product is kept undivided.
TEST(Scene, ProjectionOfKnownVertices) {
    Stage s;
    TMeshData m;
    // (100, 0, 0) is the vertex checked after turning, because it swings onto the z axis.
    m.Vertices = {{100, 50, 0}, {10, 20, -400}, {100, 0, 0}, {-30, 7, -450}};
    m.Faces = {{1, 2, 3}, {2, 3, 4}};
    // The comma expression writes m.3d before its name is passed on; there are no texture names,
    // the mode is 2 at (70, 40) with unit scales, two-sided.
    TObject3DRec* o = s.Scene->AddObject("", (WriteBytes("m.3d", soft3d::EncodeMesh(m)), "m.3d"), "", "", false, 2, 2, 70, 40, 1,
                                         1, 1, true);
    s.Scene->Activate(true);
    s.Scene->Render();
    // The third component of Projected is the turned z, not a screen value.
    EXPECT_EQ(o->Projected[0], (soft3d::TVec3{70 + 50, 40 + 25, 0}));
    // 10 * 200 = 2000 and 20 * 200 = 4000, with d = -400 + 400 = 0.
    EXPECT_EQ(o->Projected[1], (soft3d::TVec3{70 + 2000, 40 + 4000, -400}));   // d = 0: not divided
    EXPECT_EQ(o->Projected[3], (soft3d::TVec3{70 - 6000, 40 + 1400, -450}));  // d < 0: not divided
    o->Beta = 9000;
    s.Scene->Render();
    // After the quarter turn d = 100 + 400 = 500 and x is 0, so only the centre (70, 40) is left.
    EXPECT_EQ(o->Projected[2], (soft3d::TVec3{70, 40, 100}));  // (100, 0, 0) turned to (0, 0, 100)
    o->Beta = 36000;  // a full turn is no turn
    s.Scene->Render();
    EXPECT_EQ(o->Projected[2], (soft3d::TVec3{70 + 50, 40, 0}));
    s.Scene->Zoom = 400;
    s.Scene->Render();
    // At Zoom 400, d = 400 divides out and the vertex lands at its own (100, 50) from the centre.
    EXPECT_EQ(o->Projected[0], (soft3d::TVec3{70 + 100, 40 + 50, 0}));
}

// A triangle facing the viewer (counter-clockwise on the screen) at depth z, or facing away.
TMeshData Triangle(int z, bool facing = true, int size = 60) {
    TMeshData m;
    // The triangle covers the part of the square of side 2 * size where x + y is at most 0;
    // listing the corners 1, 3, 2 instead of 1, 2, 3 reverses the winding and so the facing.
    m.Vertices = {{-size, -size, z}, {-size, size, z}, {size, -size, z}};
    m.Faces = {facing ? soft3d::TFaceIndices{1, 2, 3} : soft3d::TFaceIndices{1, 3, 2}};
    return m;
}

TEST(Scene, FacesTurnedAwayOrWhollyOffScreenAreDroppedUnlessTwoSided) {
    for (bool twoSided : {false, true}) {
        Stage s;
        s.Picture("t1.bmp", 256, 256, 1);
        test::RefObject r;
        r.Render = 2, r.ScreenX = 80, r.ScreenY = 60, r.TwoSided = twoSided;
        // Drawn at the window's middle but with its back to the viewer.
        s.Add("away.3d", Triangle(0, false), r);
        r.ScreenX = -500;  // wholly left of the window
        s.Add("off.3d", Triangle(0, true), r);
        s.Scene->Activate(true);
        s.Scene->Render();
        // Not two-sided, both faces are dropped before listing; two-sided, neither test applies,
        // so both are listed and the turned face draws inside the window.
        EXPECT_EQ(s.Scene->FaceListCount(), twoSided ? 2 : 0);
        EXPECT_EQ(s.Count(0x5A5A) < s.W * s.H, twoSided);
    }
}

TEST(Scene, FacesBeyondTheDepthRangeAreDropped) {
    // The kept range is -9000 to 32000 inclusive: each bound is listed and one step past it is
    // not.
    for (const auto& [z, listed] : std::vector<std::pair<int, bool>>{{-9000, true}, {-9001, false}, {32000, true}, {32001, false}}) {
        Stage s;
        test::RefObject r;
        // Two-sided and small (size 5), so neither culling nor screen bounds can drop the face;
        // only its depth decides.
        r.Render = 2, r.ScreenX = 80, r.ScreenY = 60, r.TwoSided = true;
        s.Add("t.3d", Triangle(z, true, 5), r);
        // Without the z-buffer, so the depth range applies to the face list on its own.
        s.Scene->Activate(false);
        s.Scene->Render();
        EXPECT_EQ(s.Scene->FaceListCount(), listed ? 1 : 0) << z;
    }
}

// One flat triangle per object, each with a texture of one colour, all covering the same pixels.
struct Layers {
    Stage S;
    // The expected 5-6-5 pixel for each layer, in the order the layers were added.
    std::vector<uint16_t> Colours;
    Layers(const std::vector<int>& depths, bool z) {
        for (size_t i = 0; i < depths.size(); ++i) {
            // GCC 12 sees an overlapping copy in the inlined string concatenation where there is none.
            QUARN_GCC_FALSE_POSITIVE_BEGIN("-Wrestrict")
            const std::string tex = "c" + std::to_string(i) + ".bmp";
            QUARN_GCC_FALSE_POSITIVE_END
            std::vector<uint8_t> bgr(16 * 16 * 3);
            // Layer i gets blue 8 * (i % 32) and green 0x80 + 4 * (i / 32), so every layer up to
            // 32 * 32 has its own colour; layer 35 gets blue 24 and green 0x84.
            const uint8_t blue = uint8_t(8 * (i % 32)), green = uint8_t(0x80 + 4 * (i / 32));
            for (size_t p = 0; p < bgr.size(); p += 3) bgr[p] = blue, bgr[p + 1] = green, bgr[p + 2] = 0x40;
            WriteBmp24(tex, 16, 16, bgr.data());
            // The channels are multiples of 8 and 4, so packing loses nothing: red 0x40 gives 8,
            // and layer 35 packs to 8 << 11 | 0x21 << 5 | 3.
            Colours.push_back(uint16_t((0x40 >> 3) << 11 | (green >> 2) << 5 | blue >> 3));
            test::RefObject r;
            // Every layer is centred at (80, 60) with mapping 0, so all triangles cover the
            // sampled pixel.
            r.Render = 2, r.Mapping = 0, r.ScreenX = 80, r.ScreenY = 60;
            // GCC 12 sees an overlapping copy in the inlined string concatenation where there is none.
            QUARN_GCC_FALSE_POSITIVE_BEGIN("-Wrestrict")
            S.Add("l" + std::to_string(i) + ".3d", Triangle(depths[i], true, 40), r, tex, "");
            QUARN_GCC_FALSE_POSITIVE_END
        }
        // Activated after all layers are in; the one render in the constructor is what Top reads.
        S.Scene->Activate(z);
        S.Scene->Render();
    }
    // The layer whose colour shows in the middle.
    int Top() const {
        // (77, 58) lies 3 left of and 2 above the centre, where x + y < 0, so it is inside every
        // triangle even at depth 1000, where the half-size shrinks to about 40 * 200 / 1400 ≈ 5.7;
        // -1 means no layer's colour is there.
        for (size_t i = 0; i < Colours.size(); ++i)
            if (S.Get(77, 58) == Colours[i]) return int(i);
        return -1;
    }
};

TEST(Scene, DepthOrderIsDeterminedEvenForEqualKeys) {
    // Without a z-buffer the farthest face is drawn first, under the nearer ones.
    EXPECT_EQ(Layers({1000, 500}, false).Top(), 1);
    // A smaller z is nearer: the layer at 500 shows over the one at 1000 whichever was added
    // first.
    EXPECT_EQ(Layers({500, 1000}, false).Top(), 0);
    // Equal keys keep the order they were listed in, so the last of the nearest shows, in every
    // arrangement: the sort is stable (a partition sort on the pivot's side would not be).
    EXPECT_EQ(Layers({3, 5}, false).Top(), 0);
    // The nearest depth 10 is held by layers 3 and 5; the later-listed one, 5, shows.
    EXPECT_EQ(Layers({30, 50, 30, 10, 50, 10}, false).Top(), 5);
    EXPECT_EQ(Layers({10, 50, 30, 10, 50, 30, 10}, false).Top(), 6);
    EXPECT_EQ(Layers({7, 7, 7, 7, 7, 7, 7, 7, 7}, false).Top(), 8);
    std::vector<int> many;
    // The depths go 0, 20, 40, 10, 30 and repeat; depth 0 falls on every fifth layer up to 35 of
    // the 39, so layer 35 must show.
    for (int i = 0; i < 39; ++i) many.push_back((i * 7) % 5 * 10);
    EXPECT_EQ(Layers(many, false).Top(), 35);
    EXPECT_EQ(Layers(many, true).Top(), 35);
    // With the z-buffer, nearest first; of equal depths the one drawn last shows.
    EXPECT_EQ(Layers({1000, 500}, true).Top(), 1);
    EXPECT_EQ(Layers({30, 50, 30, 10, 50, 10}, true).Top(), 5);
    // All depths equal: with the z-buffer the last added, 4, is drawn last and shows.
    EXPECT_EQ(Layers({7, 7, 7, 7, 7}, true).Top(), 4);
}

TEST(Scene, BoundsCoverTheFacesOfTheLastFrameDrawn) {
    Stage s;
    test::RefObject r;
    // Render mode 1 at (50, 40): a triangle of size 20 at depth 0 projects to half size, 10 either
    // side, giving bounds 40 to 60 across and 30 to 50 down.
    r.Render = 1, r.ScreenX = 50, r.ScreenY = 40;
    TObject3DRec* o = s.Add("t.3d", Triangle(0, true, 20), r);
    // Before any frame, and with nothing drawn, the bounds are empty.
    EXPECT_EQ(o->BoundsOnScreen(s.W, s.H).Width(), 0);
    s.Scene->Activate(true);
    s.Scene->Render();
    EXPECT_EQ(o->BoundsLeft, 40);
    EXPECT_EQ(o->BoundsTop, 30);
    EXPECT_EQ(o->BoundsRight, 60);
    EXPECT_EQ(o->BoundsBottom, 50);
    const TRect rect = o->BoundsOnScreen(s.W, s.H);
    EXPECT_EQ(rect.Left, 40);
    // The bounds are inclusive, so 40 through 60 is 21 columns.
    EXPECT_EQ(rect.Width(), 21);
    EXPECT_EQ(rect.Height(), 21);
    // Hidden: not rendered, the bounds of the last frame stay.
    o->Visible = false;
    // Moved while hidden, so a changed bound here would mean the hidden object was projected.
    o->ScreenX = 100;
    s.Scene->Render();
    EXPECT_EQ(o->BoundsLeft, 40);
    // Partly off the screen, and turned away: cut to the screen, or empty.
    o->Visible = true;
    o->ScreenX = -5;
    s.Scene->Render();
    // At -5 the triangle spans -15 to 5.
    EXPECT_EQ(o->BoundsLeft, -15);
    EXPECT_EQ(o->BoundsOnScreen(s.W, s.H).Left, 0);
    // The rectangle's Right is one past the last column: BoundsRight 5 gives 6, and Left is cut to
    // 0.
    EXPECT_EQ(o->BoundsOnScreen(s.W, s.H).Right, 6);
    // A half turn (18000) points the triangle away, so nothing is drawn and the rectangle is
    // empty.
    o->Beta = 18000;
    s.Scene->Render();
    EXPECT_EQ(o->BoundsOnScreen(s.W, s.H).Width(), 0);
}

TEST(Scene, LifeCycle) {
    Stage s;
    test::RefObject r;
    r.Render = 2, r.ScreenX = 80, r.ScreenY = 60;
    s.Picture("t1.bmp", 64, 64, 1);
    TObject3DRec* o = s.Add("t.3d", Triangle(0), r);
    // The counts cover loaded objects before Activate.
    EXPECT_EQ(s.Scene->ObjectCount(), 1);
    EXPECT_EQ(s.Scene->TotalFaces(), 1);
    EXPECT_EQ(s.Scene->TotalVertices(), 3);
    s.Scene->Render();  // not activated: no room for faces
    EXPECT_EQ(s.Count(0x5A5A), s.W * s.H);
    s.Scene->Activate(true);
    s.Scene->Render();
    EXPECT_LT(s.Count(0x5A5A), s.W * s.H);
    // Render mode 2 with the z-buffer picks the textured z-buffer fill.
    EXPECT_EQ(o->FillRoutine, TFillEntry::TextureZ);
    // Deactivate drops the objects and the z-buffer, so the counts go to 0 and a render draws
    // nothing.
    s.Scene->Deactivate();
    EXPECT_EQ(s.Scene->ObjectCount(), 0);
    EXPECT_EQ(s.Scene->TotalFaces(), 0);
    EXPECT_TRUE(s.Scene->ZBuffer().empty());
    // The frame still holds the last picture, so it is refilled before checking that a render now
    // draws nothing.
    std::fill(s.Frame.begin(), s.Frame.end(), 0x5A);
    s.Scene->Render();
    EXPECT_EQ(s.Count(0x5A5A), s.W * s.H);
    o->Alpha = 100;  // the record stays valid for its control
    // Without the z-buffer the plain entries are used.
    s.Add("u.3d", Triangle(0), r);
    s.Scene->Activate(false);
    // Only the object added after Deactivate is counted; the earlier record is not brought back.
    EXPECT_EQ(s.Scene->ObjectCount(), 1);
    s.Scene->Render();
    EXPECT_LT(s.Count(0x5A5A), s.W * s.H);
}

TEST(Scene, MeshObjectWithoutVerticesDrawsNothing) {
    Stage s;
    test::RefObject r;
    TObject3DRec* o = s.Add("empty.3d", TMeshData{}, r);
    s.Scene->Activate(true);
    s.Scene->Render();
    // An empty mesh loads as a valid object with no vertices: no damage flag, no message and no
    // pixels drawn.
    EXPECT_EQ(o->VertexCount, 0);
    EXPECT_FALSE(o->Damaged);
    EXPECT_TRUE(s.Messages.empty());
    EXPECT_EQ(s.Count(0x5A5A), s.W * s.H);
}

std::vector<uint8_t> Words(std::initializer_list<int> words) {
    std::vector<uint8_t> out;
    // Each value becomes two bytes, low byte first; -3 gives 0xFD, 0xFF and 32767 gives 0xFF,
    // 0x7F.
    for (int w : words) out.push_back(uint8_t(w)), out.push_back(uint8_t(w >> 8));
    return out;
}

TEST(Scene, DamagedMeshGivesOneMessageAndDrawsNothingWhilePlayGoesOn) {
    // Each byte string is one the loader must reject; the last is the third without its final
    // word.
    const std::vector<std::vector<uint8_t>> damaged = {
        {7},
        Words({-3, 1}),
        Words({3, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 2, 9}),
        Words({32767, 32767, 0, 0, 0}),
        Words({3, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 2}),
    };
    for (const auto& bytes : damaged) {
        Stage s;
        s.Picture("t1.bmp", 32, 32, 1);
        WriteBytes("bad.3d", bytes);
        // Loaded with AddObject directly, so it has no reference object; the good triangle next to
        // it does.
        TObject3DRec* bad = s.Scene->AddObject("", "bad.3d", "t1.bmp", "", false, 2, 2, 80, 60, 1, 1, 1, false);
        test::RefObject r;
        r.Render = 2, r.ScreenX = 80, r.ScreenY = 60;
        s.Add("good.3d", Triangle(0), r);
        // The message comes at load time, once, with the mesh's name after the fixed prefix,
        // before anything is activated or rendered.
        ASSERT_EQ(s.Messages, std::vector<std::string>{"[VN 3D] Damaged mesh: bad.3d"});
        EXPECT_TRUE(bad->Damaged);
        // A damaged object keeps no faces, so it adds nothing to the face list.
        EXPECT_EQ(bad->FaceCount, 0);
        s.Scene->Activate(true);
        s.Scene->Render();
        EXPECT_EQ(s.Scene->FaceListCount(), 1);  // the good object only
        // Rendering adds no second message for the same damaged object.
        EXPECT_EQ(s.Messages.size(), 1u);
    }
}

TEST(Scene, MissingMeshFileRaisesTheInputOutputError) {
    Stage s;
    try {
        s.Scene->AddObject("", "nowhere.3d", "", "", false, 2, 2, 0, 0, 1, 1, 1, false);
        FAIL() << "no error";
    } catch (const FileOpenError& e) {
        // The error's text names the file exactly as asked.
        EXPECT_STREQ(e.what(), "Cannot open file nowhere.3d");
    }
    std::filesystem::create_directory("dir.3d");
    // A folder with a mesh's name fails like a missing file, as does a mesh asked for inside a
    // package that does not exist.
    EXPECT_THROW(s.Scene->AddObject("", "dir.3d", "", "", false, 2, 2, 0, 0, 1, 1, 1, false), FileOpenError);
    EXPECT_THROW(s.Scene->AddObject("missing.vtr", "m", "", "", false, 2, 2, 0, 0, 1, 1, 1, false), FileOpenError);
    // Failed adds leave no object behind.
    EXPECT_EQ(s.Scene->ObjectCount(), 0);
    // Names are found whatever their letter case, as on the system they come from.
    WriteBytes("Mixed.3D", soft3d::EncodeMesh(Triangle(0)));
    // The file on disk is Mixed.3D and the name asked for is MIXED.3d.
    EXPECT_EQ(s.Scene->AddObject("", "MIXED.3d", "", "", false, 2, 2, 0, 0, 1, 1, 1, false)->FaceCount, 1);
}

TEST(Scene, TexturesOfAnySizeLandTopLeftInAZeroedBlock) {
    Stage s;
    // Smaller than the 256-wide block and larger than it in both directions.
    const uint16_t* small = s.Picture("small.bmp", 100, 60, 5);
    const uint16_t* large = s.Picture("large.bmp", 300, 280, 6);
    WriteBytes("m.3d", soft3d::EncodeMesh(Triangle(0)));
    // The second texture is named in upper case while the file was written in lower case.
    TObject3DRec* o = s.Scene->AddObject("", "m.3d", "small.bmp", "LARGE.BMP", false, 2, 4, 80, 60, 1, 1, 1, false);
    EXPECT_TRUE(std::equal(o->Texture1Block.begin(), o->Texture1Block.end(), small));
    EXPECT_TRUE(std::equal(o->Texture2Block.begin(), o->Texture2Block.end(), large));
    // Missing files, names that are neither ".BMP" nor ".JPG", and undecodable pictures give none:
    // the textured modes then read zero texels.
    WriteBytes("broken.bmp", {'B', 'M', 1, 2, 3});
    // Holds valid BMP bytes under a name the loader does not take.
    WriteBytes("picture.png", ReadBytes("small.bmp"));
    for (const char* name : {"absent.bmp", "picture.png", "broken.bmp", ""}) {
        TObject3DRec* none = s.Scene->AddObject("", "m.3d", name, name, false, 2, 2, 80, 60, 1, 1, 1, false);
        EXPECT_TRUE(none->Texture1Block.empty()) << name;
        // Even without a texture the object points at texels that read as zero, so the textured
        // modes can sample it; every 97th texel is checked.
        ASSERT_NE(none->Texture1, nullptr);
        for (int i = 0; i < soft3d::kTextureTexels; i += 97) ASSERT_EQ(none->Texture1[i], 0);
    }
    // Missing or unreadable textures give no message, unlike damaged meshes.
    EXPECT_TRUE(s.Messages.empty());
}

TEST(Scene, SixteenBitTexturesBecome555WhenAsked) {
    Stage s(16);
    s.Picture("t.bmp", 40, 30, 7);
    WriteBytes("m.3d", soft3d::EncodeMesh(Triangle(0)));
    TObject3DRec* plain = s.Scene->AddObject("", "m.3d", "t.bmp", "", false, 2, 2, 80, 60, 1, 1, 1, false);
    TObject3DRec* converted = s.Scene->AddObject("", "m.3d", "t.bmp", "", true, 2, 2, 80, 60, 1, 1, 1, false);
    for (size_t i = 0; i < size_t(soft3d::kTextureTexels); ++i) {
        const uint16_t p = plain->Texture1Block[i];
        // The conversion drops green's lowest bit and keeps red and blue: 0xFFFF becomes (0x3FF <<
        // 5) & 0x7FFF | 0x1F = 0x7FFF.
        ASSERT_EQ(converted->Texture1Block[i], uint16_t((((p >> 6) << 5) & 0x7FFF) | (p & 0x1F))) << i;
    }
    // At 15 bits the block is already 5-5-5, so asking for conversion must leave it as the plain
    // 15-bit block.
    Stage s15(15);
    const uint16_t* want = s15.Picture("t.bmp", 40, 30, 7);
    // The new stage has its own folder, so the mesh is written again there.
    WriteBytes("m.3d", soft3d::EncodeMesh(Triangle(0)));
    EXPECT_TRUE(std::equal(want, want + soft3d::kTextureTexels,
                           s15.Scene->AddObject("", "m.3d", "t.bmp", "", true, 2, 2, 0, 0, 1, 1, 1, false)->Texture1Block.begin()));
}

TEST(Scene, FramesOfOtherDepthsAreNotDrawnInto) {
    for (int bits : {24, 32}) {
        // Sized at four bytes per pixel, enough for both depths.
        std::vector<uint8_t> frame(size_t(64) * 48 * 4, 0x5A);
        const SurfaceView view{64, 48, 64 * PixelFormat::FromBits(bits).BytesPerPixel, frame.data(), PixelFormat::FromBits(bits)};
        test::TempDir dir;
        WriteBytes("m.3d", soft3d::EncodeMesh(soft3d::MakeCube(20)));
        TVN3D scene(view, 0, 47, 0, 63);
        scene.AddObject("", "m.3d", "", "", false, 2, 1, 32, 24, 1, 1, 1, true);
        scene.AddObject("", "m.3d", "", "", false, 2, 2, 32, 24, 1, 1, 1, true);
        scene.Activate(true);
        scene.Render();
        // No byte of the frame changes at 24 or 32 bits, with or without texture, from either
        // render mode.
        EXPECT_EQ(std::count(frame.begin(), frame.end(), 0x5A), std::ptrdiff_t(frame.size()));
    }
}

// Users' scripts can ask for anything: absurd scales, zooms, positions and angles give defined
// pictures (the same twice over) and never a write outside the frame's rows.
TEST(Scene, ExtremeValuesStayInsideTheFrameAndAreDetermined) {
    test::TempDir dir;
    // A globe of radius 32000, far past the window at any usual zoom.
    WriteBytes("globe.3d", soft3d::EncodeMesh(soft3d::MakeSphere(32000, 8, 5)));
    const auto bgr = test::RefPatternBgr(256, 256, 9);
    WriteBmp24("t.bmp", 256, 256, bgr.data());
    const double nan = std::nan("");
    // Zero, negative, tiny, huge, NaN and a value past 16 bits.
    const double scales[] = {1, 0, -1, 1e-30, 1e30, -1e30, nan, 65536.5};
    const int32_t zooms[] = {200, 0, -200, INT32_MAX, INT32_MIN, 1 << 20};
    const int32_t positions[] = {0, 80, -100000, INT32_MAX, INT32_MIN};
    const int32_t angles[] = {0, 36000, -1, INT32_MAX, INT32_MIN, 12345};
    // Each row is followed by an 8-byte gap beyond its visible pixels; the gap must keep its fill.
    constexpr int W = 96, H = 64, kGap = 8, Pitch = W * 2 + kGap;
    for (bool z : {true, false}) {
        std::vector<uint8_t> frame(size_t(Pitch) * H, 0xEE);
        TVN3D scene({W, H, Pitch, frame.data(), PixelFormat::Rgb565()}, 0, H - 1, 0, W - 1);
        std::vector<TObject3DRec*> objects;
        // Six render modes times eight scale rows gives 48 objects; mapping is i * 5 % 29, the
        // scale rows are shifted per axis, and every even object is two-sided.
        for (int render = 0; render <= 5; ++render)
            for (size_t i = 0; i < std::size(scales); ++i)
                objects.push_back(scene.AddObject("", "globe.3d", "t.bmp", "t.bmp", false, int32_t(i * 5 % 29), render, 40, 30,
                                                  scales[i], scales[(i + 1) % std::size(scales)], scales[(i + 3) % std::size(scales)],
                                                  i % 2 == 0));
        scene.Activate(z);
        for (size_t frameNumber = 0; frameNumber < 12; ++frameNumber) {
            // Each table is stepped with a different stride per field, so over 12 frames the
            // objects meet many mixes of zoom, position and angle.
            scene.Zoom = zooms[frameNumber % std::size(zooms)];
            for (size_t i = 0; i < objects.size(); ++i) {
                objects[i]->ScreenX = positions[(i + frameNumber) % std::size(positions)];
                objects[i]->ScreenY = positions[(i * 3 + frameNumber) % std::size(positions)];
                objects[i]->Alpha = angles[(i + frameNumber) % std::size(angles)];
                objects[i]->Beta = angles[(i * 5 + frameNumber) % std::size(angles)];
                objects[i]->Gamma = angles[(i * 7 + frameNumber) % std::size(angles)];
            }
            // Rendered twice from the same fill; equal frames mean the picture depends only on the
            // settings.
            std::fill(frame.begin(), frame.end(), 0xEE);
            scene.Render();
            const std::vector<uint8_t> first = frame;
            std::fill(frame.begin(), frame.end(), 0xEE);
            scene.Render();
            ASSERT_EQ(frame, first) << frameNumber;
            for (int y = 0; y < H; ++y)
                for (int g = 0; g < kGap; ++g) ASSERT_EQ(frame[size_t(y) * Pitch + W * 2 + g], 0xEE) << "row " << y;
        }
    }
}

// ---- packages ---------------------------------------------------------------------------------

TVTResourceHeader Header(const std::string& name, uint8_t kind, int32_t w = 0, int32_t h = 0) {
    TVTResourceHeader header;
    // Width and height are copied into the display sizes too.
    SetEntryName(header, name);
    header.Kind = kind;
    header.Width = header.DisplayWidth = w;
    header.Height = header.DisplayHeight = h;
    return header;
}

TEST(ScenePackage, MeshAndTexturesComeFromEntries) {
    for (bool compress : {false, true}) {
        Stage s;
        test::RefObject r;
        r.Render = 4, r.Mapping = 2, r.ScreenX = 80, r.ScreenY = 60, r.Beta = 1000;
        r.T1 = s.Picture("t1.bmp", 128, 64, 1);
        // The second texture as raw 5-6-5 texels, 20 x 10.
        std::vector<uint8_t> raw;
        // The expected block has 256-texel rows plus padding, all zero outside the 20 x 10
        // picture, which is placed at its top left.
        Texture rawBlock(soft3d::kTextureTexels + soft3d::kTexturePadding, 0);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x) {
                // The texel at (1, 0) is 1 * 2000 + 0 + 1 = 2001, which is checked below.
                const uint16_t texel = uint16_t(x * 2000 + y * 77 + 1);
                raw.push_back(uint8_t(texel)), raw.push_back(uint8_t(texel >> 8));
                rawBlock[size_t(y) * 256 + x] = texel;
            }
        r.T2 = rawBlock.data();
        const TMeshData globe = soft3d::MakeSphere(40, 10, 6);
        PackageWriter writer;
        // The kinds used are 4 for the mesh, 1 for an entry holding BMP file bytes and 3 for raw
        // texels with their size in the header; the same entries are tried stored and compressed.
        writer.Add(Header("GLOBE.3D", 4), soft3d::EncodeMesh(globe), compress);
        writer.Add(Header("SKIN", 1, 128, 64), ReadBytes("t1.bmp"), compress);
        writer.Add(Header("ENV", 3, 20, 10), raw, compress);
        ASSERT_TRUE(writer.Write("objects.vtr"));
        // Lower-case names find the upper-case entries.
        TObject3DRec* o = s.Scene->AddObject("objects.vtr", "globe.3d", "skin", "env", false, 2, 4, 80, 60, 1, 1, 1, false);
        // AddObject takes no angles, so Beta is set to match r's 1000.
        o->Beta = 1000;
        r.FileVertices = RefVertices(globe);
        r.Faces = RefFaces(globe);
        // The mesh comes from the package rather than Add, so the reference object is filled and
        // added here.
        s.RefObjects.push_back(r);
        s.Scene->Activate(true);
        ASSERT_EQ(s.RenderBoth(true), "") << compress;
        EXPECT_TRUE(s.Messages.empty());
        // Raw texels are 5-6-5 and become 5-5-5 when asked.
        TObject3DRec* converted = s.Scene->AddObject("objects.vtr", "GLOBE.3D", "", "ENV", true, 2, 4, 0, 0, 1, 1, 1, false);
        // 2001 >> 6 is 31, shifted back to 992, and 2001 & 0x1F is 17, giving 1009.
        EXPECT_EQ(converted->Texture2Block[1], uint16_t((((2001 >> 6) << 5) & 0x7FFF) | (2001 & 0x1F)));
    }
}

TEST(ScenePackage, EntriesThatHoldNoMeshGiveAMessageAndAnEmptyObject) {
    Stage s;
    s.Picture("t1.bmp", 16, 16, 1);
    PackageWriter writer;
    // A picture entry, a four-word entry of kind 5, a raw texture shorter than 64 x 64 and a good
    // mesh stored compressed.
    writer.Add(Header("PICTURE", 1, 16, 16), ReadBytes("t1.bmp"), false);
    writer.Add(Header("SHORT", 5), Words({3, 1, 0, 0}), false);
    writer.Add(Header("SHORTRAW", 3, 64, 64), Words({1, 2, 3}), false);  // a raw texture shorter than its size
    writer.Add(Header("GOOD", 4), soft3d::EncodeMesh(Triangle(0)), true);
    ASSERT_TRUE(writer.Write("p.vtr"));
    const struct {
        const char* entry;
        const char* message;
    } cases[] = {
        {"nothing", "nothing resource not found! (ReadByName, ReadByNumber)"},
        {"picture", "[VN 3D] Damaged mesh: picture"},
        {"short", "[VN 3D] Damaged mesh: short"},
    };
    for (const auto& c : cases) {
        s.Messages.clear();
        // Every case also asks for the short raw texture, which must come back empty.
        TObject3DRec* o = s.Scene->AddObject("p.vtr", c.entry, "shortraw", "", false, 2, 2, 80, 60, 1, 1, 1, false);
        // Each case gives exactly its one message, the missing entry in the package's own wording.
        EXPECT_EQ(s.Messages, std::vector<std::string>{c.message});
        EXPECT_TRUE(o->Damaged);
        EXPECT_TRUE(o->Texture1Block.empty());
    }
    // A compressed mesh whose stream is damaged.
    std::vector<uint8_t> bytes = ReadBytes("p.vtr");
    const uint8_t zlibHeader[] = {0x78, 0xDA};
    // The last occurrence of the zlib header bytes 0x78 0xDA is taken as the start of the
    // compressed stream; only GOOD was added with compression.
    const auto stream = std::find_end(bytes.begin(), bytes.end(), std::begin(zlibHeader), std::end(zlibHeader));
    ASSERT_NE(stream, bytes.end());
    // Both header bytes are overwritten, so the stream cannot be inflated.
    stream[0] = stream[1] = 0xFF;
    WriteBytes("damaged.vtr", bytes);
    s.Messages.clear();
    EXPECT_TRUE(s.Scene->AddObject("damaged.vtr", "good", "", "", false, 2, 2, 80, 60, 1, 1, 1, false)->Damaged);
    EXPECT_EQ(s.Messages, std::vector<std::string>{"[VN 3D] Damaged mesh: good"});
    // Not a package at all.
    WriteBytes("plain.vtr", {1, 2, 3, 4, 5, 6, 7, 8});
    s.Messages.clear();
    EXPECT_TRUE(s.Scene->AddObject("plain.vtr", "good", "", "", false, 2, 2, 80, 60, 1, 1, 1, false)->Damaged);
    // Only the number of messages is checked here, not their text.
    EXPECT_EQ(s.Messages.size(), 1u);
    s.Scene->Activate(true);
    s.Scene->Render();
    // Every object added in this test is damaged, so none lists a face.
    EXPECT_EQ(s.Scene->FaceListCount(), 0);
}

}  // namespace
}  // namespace quarn
