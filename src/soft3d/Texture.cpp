#include "soft3d/Texture.h"

#include <algorithm>
#include <cstring>

#include "graphics/RowConverters.h"
#include "media/picture/Picture.h"
#include "media/package/Resource.h"
#include "platform/ResolvePath.h"
#include "platform/Cp1250.h"

namespace quarn::soft3d {
namespace {

void To555(TTextureBlock& block) { Convert565To555(reinterpret_cast<uint8_t*>(block.data()), kTextureTexels * 2); }

}  // namespace

TTextureBlock ZeroTextureBlock() { return TTextureBlock(kTextureTexels + kTexturePadding, 0); }

TTextureBlock TextureFromPicture(const Picture& picture, int32_t bitsPerPixel, bool convert555) {
    if (bitsPerPixel != 15 && bitsPerPixel != 16) return {};
    const auto convert = bitsPerPixel == 15 ? &RowBgrTo555 : &RowBgrTo565;
    TTextureBlock block = ZeroTextureBlock();
    const int32_t width = std::min(picture.Width, kTextureSide);
    const int32_t height = std::min(picture.Height, kTextureSide);
    for (int32_t row = 0; row < height; ++row)
        convert(width, 0, reinterpret_cast<uint8_t*>(block.data() + row * kTextureSide), picture.Row(row));
    if (convert555 && bitsPerPixel == 16) To555(block);
    return block;
}

TTextureBlock TextureFromEntry(const TVTResourceEntry& entry, int32_t bitsPerPixel, bool convert555) {
    if (entry.Kind == 1 || entry.Kind == 2)
        return entry.Picture ? TextureFromPicture(*entry.Picture, bitsPerPixel, convert555) : TTextureBlock{};
    if (entry.Kind < 3 || entry.Kind > 5 || (bitsPerPixel != 15 && bitsPerPixel != 16)) return {};
    if (entry.Width < 0 || entry.Height < 0 || int64_t(entry.Width) * entry.Height * 2 > int64_t(entry.Data.size()))
        return {};
    TTextureBlock block = ZeroTextureBlock();
    const int32_t width = std::min(entry.Width, kTextureSide);
    const int32_t height = std::min(entry.Height, kTextureSide);
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(block.data() + row * kTextureSide, entry.Data.data() + int64_t(row) * entry.Width * 2,
                    size_t(width) * 2);
    if (convert555) To555(block);
    return block;
}

TTextureBlock TextureFromFile(const std::string& name, int32_t bitsPerPixel, bool convert555) {
    const std::string upper = Cp1250Upper(name);
    PictureKind kind;
    if (upper.find(".BMP") != std::string::npos)
        kind = PictureKind::Bmp;
    else if (upper.find(".JPG") != std::string::npos)
        kind = PictureKind::Jpeg;
    else
        return {};
    const std::string path = ResolveScriptPath(name);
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
