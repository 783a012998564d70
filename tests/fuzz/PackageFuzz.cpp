// The package reader with its consumers: every entry (up to a few) read by name, loaded into a
// sprite and drawn whole, scaled and frame by frame, and the package used as a font set whose
// seven fonts measure and draw every glyph.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "ddraw/DDraw.h"
#include "ddraw/DrawTarget.h"
#include "ddraw/Font.h"
#include "ddraw/Sprite.h"
#include "media/package/PackageScanner.h"
#include "media/package/Resource.h"
#include "platform/Dialogs.h"

namespace quarn::fuzz {
namespace {

// Caps how many entries of one input are read and drawn.
constexpr int kMaxEntries = 8;

std::vector<std::string> EntryNames(const std::string& path) {
    std::vector<std::string> names;
    PackageScanner scanner(path, path);
    TVTResourceHeader header;
    // Stops at the cap, at the first header that cannot be read, or at data that cannot be
    // skipped; names gathered before that point are still used.
    while (int(names.size()) < kMaxEntries && scanner.NextHeader(header) && scanner.SkipData(header))
        names.push_back(header.NameString());
    return names;
}

void ReadEntry(const std::string& path, const std::string& name) {
    TVTResource reader;
    TVTResourceEntry entry;
    // An inner Run, so a project error on one entry ends only that read, and its sprite and the
    // later entries are still tried.
    Run([&] {
        if (reader.Open(path)) reader.ReadByName(name, entry);
    });
}

void DrawSprite(TVTDDraw& draw, const std::string& path, const std::string& name) {
    TVTSprite sprite(&draw);
    if (!sprite.LoadFromPackage(path, name)) return;
    // X of -3 puts the sprite's left edge outside the picture.
    sprite.X = -3;
    sprite.Y = 5;
    sprite.DrawSprite();
    sprite.DrawScaled(draw.Width + 7, 9);
    // Each pass moves the draw's frame clock on by one and resets the interval to 0 before asking
    // for a frame.
    for (int i = 0; i < 3; ++i) {
        ++draw.FrameClock;
        sprite.FrameInterval = 0;
        sprite.DrawFrame();
    }
}

void UseAsFonts(TVTDDraw& draw, const std::string& path) {
    std::string text;
    // Holds every character code from 32 to 255 once (224 characters), so each font measures and
    // draws each of them.
    for (int c = 32; c < 256; ++c) text.push_back(char(c));
    TVTFont fonts(&draw, path);
    for (int i = 0; i < TVTFont::kFontCount; ++i) {
        fonts.SetFont(i);
        fonts.TextWidth(text);
        fonts.LineHeight();
        fonts.DrawText(-10, 2, text);
    }
}

}  // namespace
}  // namespace quarn::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quarn::fuzz::KeepReportChannel();
    // No dialog is shown when errors are reported.
    quarn::SetDialogsEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quarn;
    using namespace quarn::fuzz;
    const MemoryFile file(data, size);
    // A fresh 48 x 32, 16-bit surface for each input; the target scope makes its WorkDesc the
    // drawing target for this call.
    TVTDDraw draw(nullptr, false, true);
    draw.InitDisplay(48, 32, false, 16);
    const DrawTargetScope target(draw.WorkDesc);
    Run([&] {
        for (const std::string& name : EntryNames(file.Path())) {
            ReadEntry(file.Path(), name);
            DrawSprite(draw, file.Path(), name);
        }
        // Runs even when no entry name was found, opening the whole file as a font set.
        UseAsFonts(draw, file.Path());
    });
    return 0;
}
