#pragma once
// The camera of the accelerated engine: a left-handed look-at view and a left-handed perspective
// projection, kept as row-major matrices that transform row vectors (v * M).
#include <array>

#include "d3d/ZRObject.h"

namespace quarn {

struct TZRVector3 {
    float X = 0, Y = 0, Z = 0;
    bool operator==(const TZRVector3&) const = default;
};

using TZRMatrix = std::array<std::array<float, 4>, 4>;

TZRMatrix IdentityMatrix();
TZRVector3 Normalize(const TZRVector3& v);
// The view from eye towards at, with up as the upward direction.
TZRMatrix MatrixLookAtLH(const TZRVector3& eye, const TZRVector3& at, const TZRVector3& up);
// Vertical field of view fovY (radians), aspect width / height, depth from nearZ (0) to farZ (1).
TZRMatrix MatrixPerspectiveFovLH(float fovY, float aspect, float nearZ, float farZ);

class TZR3DCamera final : public TZRobject {
public:
    // Looking from the origin along +Z with +Y up; a 45 degree field of view at aspect 1, depth
    // from 1 to 100000.
    TZR3DCamera();

    void SetView(const TZRVector3& eye, const TZRVector3& at, const TZRVector3& up);
    void SetProjection(float fieldOfView, float aspect, float nearZ, float farZ);

    TZRMatrix Projection{};
    TZRMatrix View{};
};

}  // namespace quarn
