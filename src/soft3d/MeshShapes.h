#pragma once
// Simple closed meshes around the origin for tests, benchmarks and authoring tools. Every face is
// listed so that its normal (B - A) x (C - A) points outwards: seen from outside, on the screen
// (y down, z into the screen), its corners run counter-clockwise.
#include <cstdint>

#include "soft3d/Mesh.h"

namespace quarn::soft3d {

// A cube of 8 vertices and 12 faces with corners at +-half.
TMeshData MakeCube(int32_t half);
// A globe of the given radius: a pole at the top and the bottom, stacks - 1 rings of slices
// vertices between them; 2 x slices x (stacks - 1) faces. Coordinates are rounded.
TMeshData MakeSphere(int32_t radius, int32_t slices, int32_t stacks);
// A disc of the given radius between z = -halfDepth and z = +halfDepth (a coin facing the screen):
// the centre of each face and a ring of slices vertices on each rim; 4 x slices faces.
TMeshData MakeCylinder(int32_t radius, int32_t halfDepth, int32_t slices);

}  // namespace quarn::soft3d
