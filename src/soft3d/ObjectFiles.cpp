/*
 * Loads a 3D object's mesh bytes and two texture blocks, either from loose files or from entries
 * of a package read through TVTResource. On the package path each failure is caught: the mesh's
 * reason goes into Problem, while a texture just stays empty. TextureFromEntry and TextureFromFile
 * both produce the fixed kTextureSide square block, empty when nothing usable was found.
 */
#include "soft3d/ObjectFiles.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "media/package/Resource.h"
#include "media/picture/Picture.h"
#include "platform/Cp1250.h"
#include "platform/ReadOnlyFile.h"
#include "platform/ResolvePath.h"

namespace quarn::soft3d {
namespace {

// Nothing is caught here, so what ReadWholeFile throws reaches the caller of ReadObjectFiles.
std::vector<uint8_t> ReadMeshFile(const std::string& name) {
    return ReadWholeFile(ResolveScriptPath(name), name);
}

// The mesh entry's data, or none with the reason in problem.
std::optional<std::vector<uint8_t>> ReadMeshEntry(TVTResource& reader, const std::string& name, std::string& problem) {
    TVTResourceEntry entry;
    try {
        if (!reader.ReadByName(name, entry)) {
            problem = reader.LastError();
            return std::nullopt;
        }
    } catch (const std::runtime_error&) {
        problem = kDamagedMesh + name;  // a damaged compressed stream or an undecodable picture
        return std::nullopt;
    }
    // Only the raw kinds 3 to 5 are mesh data; a picture entry counts as a damaged mesh.
    if (entry.Kind < 3 || entry.Kind > 5) {
        problem = kDamagedMesh + name;
        return std::nullopt;
    }
    return std::move(entry.Data);
}

soft3d::TTextureBlock ReadTextureEntry(TVTResource& reader, const std::string& name, int32_t bits, bool convert555) {
    // An unnamed texture is not looked up; a failed or throwing lookup also gives an empty block,
    // with nothing written to Problem.
    if (name.empty()) return {};
    TVTResourceEntry entry;
    try {
        if (!reader.ReadByName(name, entry)) return {};
    } catch (const std::runtime_error&) {
        return {};
    }
    return TextureFromEntry(entry, bits, convert555);
}

}  // namespace

TObjectFiles ReadObjectFiles(const std::string& package, const std::string& meshName, const std::string& texture1Name,
                             const std::string& texture2Name, int32_t bits, bool convert555) {
    TObjectFiles files;
    if (package.empty()) {
        files.Mesh = ReadMeshFile(meshName);
        if (!texture1Name.empty()) files.Texture1 = TextureFromFile(texture1Name, bits, convert555);
        if (!texture2Name.empty()) files.Texture2 = TextureFromFile(texture2Name, bits, convert555);
        return files;
    }
    TVTResource reader;
    // If the package does not open, Mesh stays empty and no texture is tried.
    if (!reader.Open(package)) {
        files.Problem = reader.LastError();
        return files;
    }
    files.Mesh = ReadMeshEntry(reader, meshName, files.Problem);
    files.Texture1 = ReadTextureEntry(reader, texture1Name, bits, convert555);
    files.Texture2 = ReadTextureEntry(reader, texture2Name, bits, convert555);
    return files;
}

TTextureBlock TextureFromEntry(const TVTResourceEntry& entry, int32_t bitsPerPixel, bool convert555) {
    if (entry.Kind == 1 || entry.Kind == 2)
        return entry.Picture ? TextureFromPicture(*entry.Picture, bitsPerPixel, convert555) : TTextureBlock{};
    if (entry.Kind < 3 || entry.Kind > 5 || (bitsPerPixel != 15 && bitsPerPixel != 16)) return {};
    // The size test runs in 64 bits: a 256 x 256 entry needs 131072 bytes of data.
    if (entry.Width < 0 || entry.Height < 0 || int64_t(entry.Width) * entry.Height * 2 > int64_t(entry.Data.size()))
        return {};
    TTextureBlock block = ZeroTextureBlock();
    const int32_t width = std::min(entry.Width, kTextureSide);
    const int32_t height = std::min(entry.Height, kTextureSide);
    // Entries larger than kTextureSide are cropped; a smaller one fills the top-left corner and
    // leaves the rest as ZeroTextureBlock made it. Source rows lie Width x 2 bytes apart.
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(block.data() + row * kTextureSide, entry.Data.data() + int64_t(row) * entry.Width * 2,
                    size_t(width) * 2);
    if (convert555) To555(block);
    return block;
}

TTextureBlock TextureFromFile(const std::string& name, int32_t bitsPerPixel, bool convert555) {
    const std::string upper = Cp1250Upper(name);
    PictureKind kind;
    // Upper-casing in Windows-1250 lets "x.bmp" match; the test looks anywhere in the name and
    // tries ".BMP" first.
    if (upper.find(".BMP") != std::string::npos)
        kind = PictureKind::Bmp;
    else if (upper.find(".JPG") != std::string::npos)
        kind = PictureKind::Jpeg;
    else
        return {};
    const std::string path = ResolveScriptPath(name);
    // Unlike a missing mesh file, a missing texture file gives an empty block instead of an
    // exception.
    if (!FileExists(path)) return {};
    try {
        return TextureFromPicture(LoadPictureFile(path, kind), bitsPerPixel, convert555);
    } catch (const FileOpenError&) {
        return {};
    } catch (const PictureError&) {
        return {};
    }
}

}  // namespace quarn::soft3d
