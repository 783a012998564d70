#pragma once
// The demo's 3D objects: meshes in the player's mesh format and their textures, all computed.
#include <filesystem>

namespace quarn::demoart {

// Writes coin.3d, lattice.3d and planet.3d, and the textures coinface.bmp (a gold coin's face),
// bands.bmp (a banded planet) and shine.bmp (the studio light the multi-texture mode blends in)
// into folder; the number of files that could not be written.
int WriteObjects3D(const std::filesystem::path& folder);

}  // namespace quarn::demoart
