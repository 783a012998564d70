#pragma once
// The text control: a text (or the contents of a text file) wrapped into a box and drawn with one
// of the bitmap fonts.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ddraw/Font.h"
#include "script/ControlSpecs.h"
#include "script/EffectWork.h"
#include "script/Records.h"

namespace quarn {

class TQuarn;
class TVTDDraw;

class TZQText final : public TZQControlObject {
public:
    // A parameter in double quotes is the text itself; any other names a text file. A file that
    // cannot be opened throws FileOpenError.
    TZQText(TQuarn& owner, TVTDDraw& draw, TVTFont& font, const TextSpec& spec);

    bool Busy() const override { return Work.Busy; }
    void ReleaseBusy() override { Work.Busy = false; }
    void Erase() override;
    void Paint() override;

    // Splits text into lines no wider than width where its tokens allow: a token runs up to and
    // including the first blank, or, when no blank is left, the first comma. A token is never
    // split; one wider than width alone starts after an empty line.
    using Measure = std::function<int32_t(const std::string&)>;
    static std::vector<std::string> Wrap(std::string_view text, int32_t width, const Measure& measure);
    // A text file's lines, each followed by a carriage return and a line feed (Windows-1250).
    static std::string ReadTextFile(const std::string& name);

    std::vector<std::string> Lines;
    uint8_t FontIndex = 0;
    bool Drawn = false;
    int32_t LastX = 0, LastY = 0;
    TZQEffectWork Work;
    TQuarn& Owner;
    bool Visible = true;
    int32_t X, Y, Width, Height;

private:
    TVTDDraw& draw_;
    TVTFont& font_;
    // The lines composed in their font at the first paint, and again whenever the lines or the
    // font differ from the ones they were composed from.
    std::vector<TVTTextLine> composed_;
    std::vector<std::string> composedLines_;
    int composedFont_ = -1;
};

}  // namespace quarn
