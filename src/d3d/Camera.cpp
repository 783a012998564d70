/*
 * Builds the camera's matrices: a left-handed look-at view and a left-handed perspective
 * projection, row-major for row vectors. The small vector helpers serve only MatrixLookAtLH. The
 * camera's two setters store the results in View and Projection, so those change only when a
 * setter is called.
 */
#include "d3d/Camera.h"

#include <cmath>

namespace quarn {
namespace {

constexpr float kPi = 3.1415927f;

TZRVector3 Sub(const TZRVector3& a, const TZRVector3& b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
float Dot(const TZRVector3& a, const TZRVector3& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
TZRVector3 Cross(const TZRVector3& a, const TZRVector3& b) {
    return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}

}  // namespace

TZRMatrix IdentityMatrix() {
    TZRMatrix m{};
    for (int i = 0; i < 4; ++i) m[i][i] = 1.0f;
    return m;
}

TZRVector3 Normalize(const TZRVector3& v) {
    const float length = std::sqrt(Dot(v, v));
    // A zero vector has no direction: it stays zero rather than become NaN.
    if (length == 0.0f) return v;
    return {v.X / length, v.Y / length, v.Z / length};
}

TZRMatrix MatrixLookAtLH(const TZRVector3& eye, const TZRVector3& at, const TZRVector3& up) {
    const TZRVector3 z = Normalize(Sub(at, eye));
    // When up points along the view direction the cross product is zero, Normalize leaves it zero,
    // and the view matrix loses its x and y axes.
    const TZRVector3 x = Normalize(Cross(up, z));
    // z and x are unit length and perpendicular, so y needs no normalising.
    const TZRVector3 y = Cross(z, x);
    return {{{x.X, y.X, z.X, 0.0f},
             {x.Y, y.Y, z.Y, 0.0f},
             {x.Z, y.Z, z.Z, 0.0f},
             {-Dot(x, eye), -Dot(y, eye), -Dot(z, eye), 1.0f}}};
}

TZRMatrix MatrixPerspectiveFovLH(float fovY, float aspect, float nearZ, float farZ) {
    // For a 45 degree field of view, tan(pi/8) is about 0.414, so yScale is about 2.414.
    const float yScale = 1.0f / std::tan(fovY / 2.0f);
    const float xScale = yScale / aspect;
    // After the divide by w = z, depth z*depth - nearZ*depth gives 0 at nearZ and 1 at farZ; with
    // 1 and 100000, depth is about 1.00001.
    const float depth = farZ / (farZ - nearZ);
    return {{{xScale, 0.0f, 0.0f, 0.0f},
             {0.0f, yScale, 0.0f, 0.0f},
             {0.0f, 0.0f, depth, 1.0f},
             {0.0f, 0.0f, -nearZ * depth, 0.0f}}};
}

TZR3DCamera::TZR3DCamera() {
    SetView({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    SetProjection(kPi / 4, 1.0f, 1.0f, 100000.0f);
}

void TZR3DCamera::SetView(const TZRVector3& eye, const TZRVector3& at, const TZRVector3& up) {
    View = MatrixLookAtLH(eye, at, up);
}

void TZR3DCamera::SetProjection(float fieldOfView, float aspect, float nearZ, float farZ) {
    Projection = MatrixPerspectiveFovLH(fieldOfView, aspect, nearZ, farZ);
}

}  // namespace quarn
