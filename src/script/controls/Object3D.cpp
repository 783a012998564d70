/*
 * Turns the CREATE3DOBJ words into codes and adds the object to its section's software scene, made
 * on the first call. The control then reads SHOW3DOBJ parameters straight into the object's
 * record. The first visible object painted while the section's SceneRendered flag is clear renders
 * the whole scene and sets the flag. Until it is cleared again, later objects only record their
 * position, and Erase restores the background under each object's on-screen bounds.
 */
#include "script/controls/Object3D.h"

#include <memory>

#include "ddraw/DDraw.h"
#include "platform/Cp1250.h"
#include "script/Params.h"
#include "soft3d/Scene.h"

namespace quarn {
namespace {

// One entry of a word table: the upper-case script word and the code it stands for.
struct WordCode {
    std::string_view Word;
    int32_t Code;
};

constexpr WordCode kRenderModes[] = {
    {"WIRED", RenderWired},
    {"TEXTMAP", RenderTextMap},
    {"SPRTEXTMAP", RenderSprTextMap},
    {"MULTITEXTMAP", RenderMultiTextMap},
    {"PHONG", RenderPhong},
};

// The codes are not consecutive; each one is handed unchanged to the scene's AddObject.
constexpr WordCode kMappingModes[] = {
    {"STOREDUV", 0},      {"NORMALSXY", 1}, {"SPHERE", 2},     {"CILINDER", 3},      {"OBJECTSXY", 4},
    {"OBJECTSNEGXY", 5},  {"OBJECTSYX", 8}, {"OBJECTSXZ", 12}, {"OBJECTSNEGXZ", 13}, {"OBJECTSZY", 20},
};

template <size_t N>
int32_t Lookup(const WordCode (&table)[N], std::string_view word, int32_t otherwise) {
    // Tables hold upper case only, so the word is upper-cased first: "sphere" and "Sphere" both
    // match "SPHERE".
    const std::string upper = AsciiUpper(word);
    for (const WordCode& w : table)
        if (w.Word == upper) return w.Code;
    // A linear scan; the first matching entry wins, and a word matching none gives the caller's
    // default.
    return otherwise;
}

// The section's scene, made on the work buffer with the whole screen as its clip window.
TVN3D& SceneOf(TZQSection& section, const TVTDDraw& draw) {
    // For a 640 by 480 screen the scene clips to 0..479 in its first pair of bounds and 0..639 in
    // its second.
    if (!section.Scene) section.Scene = std::make_unique<TVN3D>(draw.WorkDesc, 0, draw.Height - 1, 0, draw.Width - 1);
    return *section.Scene;
}

TObject3DRec& AddObject(TZQSection& section, const TVTDDraw& draw, const Object3DSpec& s) {
    // Scale is passed for all three axes, so objects are always scaled evenly; the scene owns the
    // returned record.
    TObject3DRec* object = SceneOf(section, draw).AddObject(
        s.Package, s.MeshFile, s.FirstTexture, s.SecondTexture, draw.Is555, MappingModeCode(s.MappingMode),
        RenderModeCode(s.RenderMode), s.ScreenX, s.ScreenY, s.Scale, s.Scale, s.Scale, s.TwoSided);
    object->Visible = s.Visible;
    return *object;
}

}  // namespace

int32_t RenderModeCode(std::string_view word) { return Lookup(kRenderModes, word, RenderNone); }

int32_t MappingModeCode(std::string_view word) { return Lookup(kMappingModes, word, 2); }

TZQ3DObj::TZQ3DObj(TQuarn& owner, TZQSection& section, TVTDDraw& draw, const Object3DSpec& spec)
    : Owner(owner), Object(AddObject(section, draw, spec)), section_(section), draw_(draw) {}

TZQ3DObj::~TZQ3DObj() { Object.Visible = false; }

void TZQ3DObj::Show(std::string params) {
    // Pointers into the record, in parameter order, so each converted value lands in the object
    // directly.
    int32_t* const values[] = {&Object.ScreenX, &Object.ScreenY, &Object.Alpha, &Object.Beta, &Object.Gamma};
    for (int32_t* value : values)
        if (const std::string text = RunParam(params); !text.empty()) *value = ConvertScriptInt(text);
    // Unlike the five numbers, the flag is not optional: it is read and set on every SHOW3DOBJ.
    Object.Visible = RunFlag(params);
}

void TZQ3DObj::Paint() {
    if (!Object.Visible) return;
    LastX = Object.ScreenX;
    LastY = Object.ScreenY;
    Drawn = true;
    // One rendering draws every visible object of the scene.
    if (section_.SceneRendered) return;
    section_.SceneRendered = true;
    section_.Scene->Render();
}

void TZQ3DObj::Erase() {
    // A hidden object that was drawn is still erased once, so hiding it removes its picture.
    if (!Object.Visible && !Drawn) return;
    const TRect r = Object.BoundsOnScreen(draw_.Width, draw_.Height);
    // An empty rectangle restores nothing, but Drawn is still cleared.
    if (r.Width() > 0 && r.Height() > 0) draw_.RestoreBackground(r.Left, r.Top, r.Width(), r.Height());
    Drawn = false;
}

}  // namespace quarn
