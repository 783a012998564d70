// The camera's matrices checked by what they do to points: where the eye, the view direction and
// the edges of the field of view end up.
#include <gtest/gtest.h>

#include <cmath>

#include "d3d/Camera.h"

namespace quarn {
namespace {

struct Vec4 {
    float X, Y, Z, W;
};

// Row vector times matrix, as the device transforms points.
Vec4 Transform(const TZRMatrix& m, Vec4 v) {
    const float in[4] = {v.X, v.Y, v.Z, v.W};
    float out[4] = {};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) out[c] += in[r] * m[r][c];
    return {out[0], out[1], out[2], out[3]};
}

TEST(CameraTest, LookAtPutsTheEyeAtTheOriginAndTheTargetOnPlusZ) {
    struct Case {
        TZRVector3 eye, at, up;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{3, -2, 5}, {3, -2, 9}, {0, 1, 0}},
        {{1, 2, 3}, {-4, 6, 0}, {0, 1, 0}},
        {{0, 10, 0}, {0, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        const TZRMatrix view = MatrixLookAtLH(c.eye, c.at, c.up);
        const Vec4 eye = Transform(view, {c.eye.X, c.eye.Y, c.eye.Z, 1});
        EXPECT_NEAR(eye.X, 0, 1e-5);
        EXPECT_NEAR(eye.Y, 0, 1e-5);
        EXPECT_NEAR(eye.Z, 0, 1e-5);
        const float distance = std::sqrt((c.at.X - c.eye.X) * (c.at.X - c.eye.X) + (c.at.Y - c.eye.Y) * (c.at.Y - c.eye.Y) +
                                         (c.at.Z - c.eye.Z) * (c.at.Z - c.eye.Z));
        const Vec4 at = Transform(view, {c.at.X, c.at.Y, c.at.Z, 1});
        EXPECT_NEAR(at.X, 0, 1e-4);
        EXPECT_NEAR(at.Y, 0, 1e-4);
        EXPECT_NEAR(at.Z, distance, 1e-4);
        // Up stays up (in the plane of Y and Z, on the positive side).
        const Vec4 up = Transform(view, {c.up.X, c.up.Y, c.up.Z, 0});
        EXPECT_NEAR(up.X, 0, 1e-5);
        EXPECT_GT(up.Y, 0);
    }
}

TEST(CameraTest, PerspectiveMapsTheFieldOfViewAndTheDepthRange) {
    constexpr float kPi = 3.1415927f;
    const float aspect = 640.0f / 480.0f;
    EXPECT_EQ(aspect, 1.3333334f);
    const TZRMatrix m = MatrixPerspectiveFovLH(kPi / 4, aspect, 1.0f, 100000.0f);
    // A point on the top edge of a 45 degree view, and one on the right edge.
    const float z = 50;
    const float top = z * std::tan(kPi / 8);
    const Vec4 t = Transform(m, {0, top, z, 1});
    EXPECT_NEAR(t.Y / t.W, 1.0f, 1e-5);
    const Vec4 r = Transform(m, {top * aspect, 0, z, 1});
    EXPECT_NEAR(r.X / r.W, 1.0f, 1e-5);
    // Depth 0 on the near plane, 1 on the far plane.
    const Vec4 n = Transform(m, {0, 0, 1, 1});
    EXPECT_NEAR(n.Z / n.W, 0.0f, 1e-6);
    const Vec4 f = Transform(m, {0, 0, 100000, 1});
    EXPECT_NEAR(f.Z / f.W, 1.0f, 1e-5);
}

TEST(CameraTest, NewCameraLooksAlongPlusZAtAspectOne) {
    const TZR3DCamera camera;
    EXPECT_EQ(camera.View, IdentityMatrix());
    // Aspect 1: both axes scaled alike, by the 45 degree view's 1 / tan(22.5 degrees).
    EXPECT_FLOAT_EQ(camera.Projection[0][0], camera.Projection[1][1]);
    EXPECT_NEAR(camera.Projection[1][1], 2.4142137f, 1e-6);
    EXPECT_TRUE(camera.Ok);
}

}  // namespace
}  // namespace quarn
