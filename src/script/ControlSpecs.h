#pragma once
// The creation commands of controls and backgrounds, their parameters read in full.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "script/Records.h"

namespace quarn {

struct BackgroundSpec {
    std::string Package, Image;
};
struct ImageSpec {
    std::string Name, Package, Image;
    int32_t X = 0, Y = 0;
    bool Transparent = false, Visible = false, MustClear = false;
};
struct ButtonSpec {
    std::string Name, Package, NormalImage, HoverImage, PressedImage;
    int32_t X = 0, Y = 0, Alpha = 0;
    bool Visible = false, Enabled = false;
    std::string Target;
};
struct TextSpec {
    std::string Name, Text;
    int32_t X = 0, Y = 0, Width = 0, Height = 0;
    std::string Font;
};
struct AnimSpec {
    std::string Name, File;
    int32_t X = 0, Y = 0, Width = 0, Height = 0;
    bool FreeAtEnd = false, Looped = false;
};
struct SoundSpec {
    std::string Name, File;
    bool ReleaseOnStop = false, Looped = false;
};
struct Object3DSpec {
    std::string Name, Package, MeshFile, FirstTexture, SecondTexture, RenderMode, MappingMode;
    int32_t ScreenX = 0, ScreenY = 0;
    double Scale = 0;
    bool TwoSided = false, Visible = false;
};

using ControlSpec = std::variant<BackgroundSpec, ImageSpec, ButtonSpec, TextSpec, AnimSpec, SoundSpec, Object3DSpec>;

// One handler per control kind for std::visit over a ControlSpec: a kind without its handler does
// not compile.
template <class... Handlers>
struct EveryKind : Handlers... {
    using Handlers::operator()...;
};
template <class... Handlers>
EveryKind(Handlers...) -> EveryKind<Handlers...>;

// Reads the parameters of a creation command of a control or background in their order; nullopt
// when the word is none of them. Parameter faults throw LineError.
std::optional<ControlSpec> ReadControlSpec(std::string_view word, std::string& rest);

// The command word of a spec (for messages) and the kind of control it makes (None: background).
std::string_view SpecCommand(const ControlSpec& spec);
TZQKind SpecKind(const ControlSpec& spec);
const std::string& SpecName(const ControlSpec& spec);
// Creation lines that only the 2D engine carries out: the accelerated engine has images and
// sounds, but no backgrounds, buttons, texts, animations or 3D objects.
bool Needs2DEngine(const ControlSpec& spec);

}  // namespace quarn
