#pragma once
// Reading a 3D object's files: its mesh and its two textures, from a package or from files of their
// own. Everything else in soft3d works on what is read here.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "soft3d/Texture.h"

namespace quarn {

struct TVTResourceEntry;

namespace soft3d {

inline constexpr char kDamagedMesh[] = "[VN 3D] Damaged mesh: ";

// What an object's files gave: the mesh's bytes (none when it could not be read, Problem then
// saying why unless the file itself was missing, which throws FileOpenError), and each texture's
// block (empty for a texture that is not named or did not load).
struct TObjectFiles {
    std::optional<std::vector<uint8_t>> Mesh;
    TTextureBlock Texture1, Texture2;
    std::string Problem;
};

// Package empty: the mesh and textures are files of those names; otherwise entries of the package.
// Names are script data (Windows-1250).
TObjectFiles ReadObjectFiles(const std::string& package, const std::string& meshName, const std::string& texture1Name,
                             const std::string& texture2Name, int32_t bitsPerPixel, bool convert555);

// A package entry: pictures (kinds 1 and 2) as TextureFromPicture; raw entries (kinds 3 to 5) are
// Width x Height 5-6-5 texels copied as stored (converted to 5-5-5 with convert555). An entry whose
// data is shorter than its size gives none.
TTextureBlock TextureFromEntry(const TVTResourceEntry& entry, int32_t bitsPerPixel, bool convert555);
// A picture file: a name containing ".BMP" (in upper case) is a bitmap, one containing ".JPG" a
// JPEG; any other name, a missing file and a picture that cannot be decoded give none.
TTextureBlock TextureFromFile(const std::string& name, int32_t bitsPerPixel, bool convert555);

}  // namespace soft3d
}  // namespace quarn
