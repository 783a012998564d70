/*
 * Turns the parameters of a creation command into one alternative of ControlSpec. The kCreations
 * table maps each command word to the kind it makes, its reader and whether it needs the 2D
 * engine, and its entries are kept in the order of the variant's alternatives, so spec.index()
 * picks a spec's entry directly. For example, a ButtonSpec has index 2 and so gets "CREATEBUTTON",
 * TZQKind::Button and true.
 */
#include "script/ControlSpecs.h"

#include "script/Params.h"

namespace quarn {
namespace {

// Each reader takes the parameters off the front of r one at a time, so the order of its
// statements is the order of the parameters in the script line.
ControlSpec ReadBackground(std::string& r) {
    BackgroundSpec s;
    s.Package = NextParam(r);
    s.Image = NextParam(r);
    return s;
}

ControlSpec ReadImage(std::string& r) {
    ImageSpec s;
    s.Name = NextParam(r);
    s.Package = NextParam(r);
    s.Image = NextParam(r);
    s.X = IntParam(r);
    s.Y = IntParam(r);
    s.Transparent = FlagParam(r);
    s.Visible = FlagParam(r);
    s.MustClear = FlagParam(r);
    return s;
}

ControlSpec ReadButton(std::string& r) {
    ButtonSpec s;
    s.Name = NextParam(r);
    s.Package = NextParam(r);
    s.NormalImage = NextParam(r);
    s.HoverImage = NextParam(r);
    s.PressedImage = NextParam(r);
    s.X = IntParam(r);
    s.Y = IntParam(r);
    s.Alpha = IntParam(r);
    s.Visible = FlagParam(r);
    s.Enabled = FlagParam(r);
    s.Target = NextParam(r);
    return s;
}

ControlSpec ReadText(std::string& r) {
    TextSpec s;
    s.Name = NextParam(r);
    s.Text = NextParam(r);
    s.X = IntParam(r);
    s.Y = IntParam(r);
    s.Width = IntParam(r);
    s.Height = IntParam(r);
    s.Font = NextParam(r);
    return s;
}

ControlSpec ReadAnim(std::string& r) {
    AnimSpec s;
    s.Name = NextParam(r);
    s.File = NextParam(r);
    s.X = IntParam(r);
    s.Y = IntParam(r);
    s.Width = IntParam(r);
    s.Height = IntParam(r);
    s.FreeAtEnd = FlagParam(r);
    s.Looped = FlagParam(r);
    return s;
}

ControlSpec ReadSound(std::string& r) {
    SoundSpec s;
    s.Name = NextParam(r);
    s.File = NextParam(r);
    s.ReleaseOnStop = FlagParam(r);
    s.Looped = FlagParam(r);
    return s;
}

ControlSpec ReadObject3D(std::string& r) {
    Object3DSpec s;
    s.Name = NextParam(r);
    s.Package = NextParam(r);
    s.MeshFile = NextParam(r);
    s.FirstTexture = NextParam(r);
    s.SecondTexture = NextParam(r);
    s.RenderMode = NextParam(r);
    s.MappingMode = NextParam(r);
    s.ScreenX = IntParam(r);
    s.ScreenY = IntParam(r);
    s.Scale = FloatParam(r);
    s.TwoSided = FlagParam(r);
    s.Visible = FlagParam(r);
    return s;
}

// Word is compared exactly with the command word; Read fills the alternative that matches the
// entry's place in the table.
struct Creation {
    std::string_view Word;
    TZQKind Kind;
    ControlSpec (*Read)(std::string&);
    bool Needs2D;
};

// In the order of the variant's alternatives.
constexpr Creation kCreations[] = {
    {"CREATEBACKGROUND", TZQKind::None, ReadBackground, true}, {"CREATEIMAGE", TZQKind::Image, ReadImage, false},
    {"CREATEBUTTON", TZQKind::Button, ReadButton, true},       {"CREATETEXT", TZQKind::Text, ReadText, true},
    {"CREATEANIM", TZQKind::Animation, ReadAnim, true},        {"CREATESOUND", TZQKind::Sound, ReadSound, false},
    {"CREATE3DOBJ", TZQKind::Object3D, ReadObject3D, true},
};
// This checks only the count of entries; keeping them in the variant's order is up to the table
// itself.
static_assert(std::size(kCreations) == std::variant_size_v<ControlSpec>);

}  // namespace

// Linear search, first match wins; a word that matches no entry leaves rest untouched and gives
// nullopt.
std::optional<ControlSpec> ReadControlSpec(std::string_view word, std::string& rest) {
    for (const auto& c : kCreations)
        if (c.Word == word) return c.Read(rest);
    return std::nullopt;
}

std::string_view SpecCommand(const ControlSpec& spec) { return kCreations[spec.index()].Word; }

TZQKind SpecKind(const ControlSpec& spec) { return kCreations[spec.index()].Kind; }

bool Needs2DEngine(const ControlSpec& spec) { return kCreations[spec.index()].Needs2D; }

// Only a background spec lacks a Name, and it gets the static empty string, so the reference
// returned stays valid after the call.
const std::string& SpecName(const ControlSpec& spec) {
    static const std::string kNone;
    return std::visit(
        [](const auto& s) -> const std::string& {
            // The requires-expression chooses the branch at compile time for each alternative.
            if constexpr (requires { s.Name; }) return s.Name;
            else return kNone;
        },
        spec);
}

}  // namespace quarn
