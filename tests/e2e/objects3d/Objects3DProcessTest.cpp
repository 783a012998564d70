// The script's 3D objects through the player as a process, headless, with frames recorded at the
// fixed step: small scenes of cubes and globes in every drawn render mode, turning, equal pixel for
// pixel to the reference pipeline of the scene's tests; and the failures of 3D objects as the
// player reports them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "media/picture/Picture.h"
#include "soft3d/MeshShapes.h"
#include "soft3d/SceneReference.h"
#include "support/Files.h"
#include "support/Pictures.h"
#include "support/Player.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

constexpr int kWidth = 200, kHeight = 150;

// The engine time of recorded frame n (100/3 ms per frame, rounded).
int64_t FrameTime(int n) { return std::llround(n * 100.0 / 3.0); }

// The angle in frame n of a continuous turn of one full turn per duration ms started in frame 1
// at `start`, turning down for the other way (ROT3DOBJBETA): the speed per millisecond added up
// frame by frame in extended precision, kept within one turn, rounded halves to even.
int32_t TurnedAngle(int32_t start, int duration, bool down, int frame) {
    const long double speed = 36000.0L / duration;
    long double cur = start;
    for (int n = 2; n <= frame; ++n) {
        const long double step = static_cast<long double>(FrameTime(n) - FrameTime(n - 1)) * speed;
        cur += down ? -step : step;
        if (cur > 36000) cur -= 36000;
        if (cur < 0) cur += 36000;
    }
    return int32_t(std::nearbyint(cur));
}

// One object of a fixture scene: its creation line's words and how it turns.
struct Fixture {
    const char* Name;
    soft3d::TMeshData Mesh;
    const char* Render;   // render word
    const char* Mapping;  // mapping word
    double Scale;
    test::RefObject Ref;  // codes, place, start angles
    const char* Axis;     // ALFA, BETA or GAMMA
    int Duration;         // ms per turn
};

test::RefObject Ref(int render, int mapping, int32_t x, int32_t y, int32_t alpha, int32_t beta, int32_t gamma,
                    bool twoSided = false) {
    test::RefObject r;
    r.Render = render, r.Mapping = mapping, r.ScreenX = x, r.ScreenY = y;
    r.Alpha = alpha, r.Beta = beta, r.Gamma = gamma, r.TwoSided = twoSided;
    return r;
}

class Objects3DProcessTest : public ::testing::Test {
protected:
    // Writes the meshes and two textures, and the script that creates the objects at their start
    // angles, sets the zoom and starts their turns.
    std::string Stage(std::vector<Fixture>& objects, int32_t zoom) {
        const auto t1 = test::RefPatternBgr(256, 256, 1), t2 = test::RefPatternBgr(256, 256, 2);
        WriteBmp24("t1.bmp", 256, 256, t1.data());
        WriteBmp24("t2.bmp", 256, 256, t2.data());
        for (int bits : {16, 15}) {
            blocks_[bits == 15][0] = test::RefTextureBlock(t1, 256, 256, bits);
            blocks_[bits == 15][1] = test::RefTextureBlock(t2, 256, 256, bits);
        }
        std::string script = "CREATEENGINE(USESOFTWARE," + std::to_string(kWidth) + "," + std::to_string(kHeight) +
                             ",E,,NOFLIP,CAPTURE)\n";
        std::string commands = "SET3DZOOM(" + std::to_string(zoom) + ")\n";
        for (Fixture& o : objects) {
            const std::string mesh = std::string(o.Name) + ".3d";
            test::WriteBytes(mesh, soft3d::EncodeMesh(o.Mesh));
            for (const auto& v : o.Mesh.Vertices) o.Ref.FileVertices.push_back({v.X, v.Y, v.Z});
            for (const auto& f : o.Mesh.Faces) o.Ref.Faces.push_back({f.A, f.B, f.C});
            o.Ref.Scale = {o.Scale, o.Scale, o.Scale};
            char line[256];
            std::snprintf(line, sizeof line, "CREATE3DOBJ(%s,,%s,T1.BMP,T2.BMP,%s,%s,%d,%d,%g,%s,VISIBLE)\n", o.Name,
                          mesh.c_str(), o.Render, o.Mapping, o.Ref.ScreenX, o.Ref.ScreenY, o.Scale,
                          o.Ref.TwoSided ? "TRUE" : "FALSE");
            script += line;
            std::snprintf(line, sizeof line, "SHOW3DOBJ(%s,,,%d,%d,%d,VISIBLE)\nROT3DOBJ%s(%s,0,%d,CONTINOUOS)\n", o.Name,
                          o.Ref.Alpha, o.Ref.Beta, o.Ref.Gamma, o.Axis, o.Name, o.Duration);
            commands += line;
        }
        return script + commands;
    }

    // The frame the reference draws for frame n: the turned objects over the black background.
    test::RefFrame Expected(const std::vector<Fixture>& objects, int32_t zoom, int bits, int n) {
        std::vector<test::RefObject> refs;
        for (const Fixture& o : objects) {
            test::RefObject r = o.Ref;
            const std::string axis = o.Axis;
            int32_t& angle = axis == "ALFA" ? r.Alpha : axis == "BETA" ? r.Beta : r.Gamma;
            angle = TurnedAngle(angle, o.Duration, axis == "BETA", n);
            r.T1 = blocks_[bits == 15][0].data();
            r.T2 = blocks_[bits == 15][1].data();
            refs.push_back(r);
        }
        test::RefFrame f(kWidth, kHeight);
        test::RefRender(f, refs, zoom, true);
        return f;
    }

    // The first pixel of recorded frame n that differs from the reference, or empty.
    static std::string Compare(const test::RefFrame& want, int bits, int n) {
        const Picture p = test::ReadFrame(test::FrameName("E", n));
        if (p.Width != kWidth || p.Height != kHeight) return "frame size";
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const test::Rgb c = test::PixelAt(p, x, y);
                // Recorded frames widen the channels with zero low bits.
                const uint16_t got = bits == 15 ? uint16_t((c.R >> 3) << 10 | (c.G >> 3) << 5 | c.B >> 3) : test::Rgb565(c);
                if (got != want.Pixels[size_t(y) * kWidth + x])
                    return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") " + std::to_string(got) +
                           " reference " + std::to_string(want.Pixels[size_t(y) * kWidth + x]);
            }
        return {};
    }

    test::PlayerResult Play(const std::string& script, int frames, const std::vector<std::string>& extra = {}) {
        test::WriteText("s.qrn", script);
        std::vector<std::string> args{"--headless", "--capture", "--frames", std::to_string(frames)};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back("s.qrn");
        return test::RunPlayer(args);
    }

    test::TempDir dir_;
    std::vector<uint16_t> blocks_[2][2];  // [15 bits][texture]
};

TEST_F(Objects3DProcessTest, TurningCubesAndGlobesEqualTheReferenceInEveryFrame) {
    using soft3d::MakeCube;
    using soft3d::MakeSphere;
    // Every drawn render mode, overlapping here and there, and crossing the screen's edge; the
    // wire cube is two-sided; an unknown mapping word maps as SPHERE.
    std::vector<Fixture> objects = {
        {"CUBE", MakeCube(30), "TEXTMAP", "OBJECTSXY", 1, Ref(2, 4, 50, 55, 1000, 2000, 3000), "ALFA", 3000},
        {"GLOBE", MakeSphere(34, 12, 8), "MULTITEXTMAP", "CILINDER", 1, Ref(4, 3, 120, 70, 0, 700, 500), "BETA", 2400},
        {"SPRITE", MakeSphere(30, 10, 6), "SPRTEXTMAP", "SPHERE", 1.25, Ref(3, 2, 170, 115, 4500, 0, 0), "GAMMA", 2000},
        {"WIRE", MakeCube(24), "WIRED", "ANYTHING", 1, Ref(1, 2, 60, 118, 0, 3000, 1200, true), "BETA", 1500},
        {"PHONG", MakeSphere(26, 10, 6), "PHONG", "STOREDUV", 0.8, Ref(5, 0, 190, 25, 0, 0, 0), "GAMMA", 3600},
    };
    constexpr int32_t kZoom = 260;
    constexpr int kFrames = 40;
    const std::string script = Stage(objects, kZoom);
    for (int bits : {16, 15}) {
        SCOPED_TRACE(bits);
        const test::PlayerResult run =
            Play(script, kFrames, bits == 15 ? std::vector<std::string>{"--bits", "15"} : std::vector<std::string>{});
        ASSERT_EQ(run.ExitCode, 0) << run.Ending() << run.Err;
        EXPECT_EQ(run.Err, "");
        ASSERT_EQ(run.Frames.size(), size_t(kFrames));
        for (int n = 1; n <= kFrames; ++n) ASSERT_EQ(Compare(Expected(objects, kZoom, bits, n), bits, n), "") << "frame " << n;
    }
    // The turns are seen: the last frame is not the first.
    EXPECT_NE(Compare(Expected(objects, kZoom, 15, 1), 15, kFrames), "");
}

TEST_F(Objects3DProcessTest, ADamagedMeshIsReportedOnceAndPlayGoesOnWithTheOthers) {
    std::vector<Fixture> objects = {
        {"CUBE", soft3d::MakeCube(30), "TEXTMAP", "SPHERE", 1, Ref(2, 2, 100, 75, 0, 4000, 1000), "BETA", 2000}};
    std::string script = Stage(objects, 200);
    // A face naming vertex 9 of a cube's 8.
    soft3d::TMeshData damaged = soft3d::MakeCube(20);
    damaged.Faces[3].B = 9;
    test::WriteBytes("bad.3d", soft3d::EncodeMesh(damaged));
    script.insert(script.find("SET3DZOOM"), "CREATE3DOBJ(BAD,,bad.3d,T1.BMP,,TEXTMAP,SPHERE,100,75,1,FALSE,VISIBLE)\n"
                                            "ROT3DOBJALFA(BAD,0,1000,CONTINOUOS)\n");
    const test::PlayerResult run = Play(script, 12);
    ASSERT_EQ(run.ExitCode, 0) << run.Ending() << run.Err;
    EXPECT_EQ(test::WithoutPlaces(run.Err), "[VN 3D] Damaged mesh: BAD.3D\n");
    ASSERT_EQ(run.Frames.size(), 12u);
    for (int n : {1, 12}) EXPECT_EQ(Compare(Expected(objects, 200, 16, n), 16, n), "") << "frame " << n;
}

TEST_F(Objects3DProcessTest, FailuresOfThreeDObjectsEndPlayWithExitCodeOne) {
    test::WriteBytes("cube.3d", soft3d::EncodeMesh(soft3d::MakeCube(20)));
    const std::string create = "CREATEENGINE(USESOFTWARE,64,48,E,,NOFLIP,CAPTURE)\n"
                               "CREATE3DOBJ(CUBE,,cube.3d,,,WIRED,SPHERE,32,24,1,FALSE,VISIBLE)\n";
    struct Case {
        const char* Line;
        const char* Shown;  // standard error
        size_t Frames;
    } const cases[] = {
        // A number that does not convert leaves the frame loop through the failure report.
        {"SHOW3DOBJ(CUBE,10,2O,,,,VISIBLE)\n", "E: Ismeretlen hiba miatt a program futása megszakadt!\n", 0},
        // A mesh file that cannot be opened stops loading.
        {"CREATE3DOBJ(NONE,,nowhere.3d,,,WIRED,SPHERE,32,24,1,FALSE,VISIBLE)\n", "Quarn: Cannot open file NOWHERE.3D\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        const test::PlayerResult run = Play(create + c.Line, 5);
        EXPECT_EQ(run.ExitCode, 1) << run.Ending();
        EXPECT_EQ(test::WithoutPlaces(run.Err), c.Shown);
        EXPECT_EQ(run.Frames.size(), c.Frames);
    }
}

}  // namespace
}  // namespace quarn
