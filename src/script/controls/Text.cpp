/*
 * Builds a text control whose text, quoted or read from a file, is wrapped once at construction by
 * the font's measured widths. Paint selects the control's font, composes the lines into drawable
 * lines only when the lines or font changed, and draws them one line height apart. Erase restores
 * the box at the last painted position.
 */
#include "script/controls/Text.h"

#include "ddraw/DDraw.h"
#include "ddraw/Font.h"
#include "media/package/Resource.h"
#include "platform/ResolvePath.h"
#include "platform/Cp1250.h"
#include "script/Loader.h"
#include "script/Params.h"

namespace quarn {

TZQText::TZQText(TQuarn& owner, TVTDDraw& draw, TVTFont& font, const TextSpec& spec)
    : Owner(owner), X(spec.X), Y(spec.Y), Width(spec.Width), Height(spec.Height), draw_(draw), font_(font) {
    // Only a leading double quote marks inline text; an empty parameter is taken as a file name.
    const std::string text =
        !spec.Text.empty() && spec.Text.front() == '"' ? Unquoted(spec.Text) : ReadTextFile(spec.Text);
    FontIndex = static_cast<uint8_t>(TVTFont::FontIndex(spec.Font));
    // Selected before wrapping so the measure below uses this control's font; later changes to
    // Width do not rewrap.
    font_.SetFont(FontIndex);
    Lines = Wrap(text, Width, [this](const std::string& s) { return font_.TextWidth(s); });
}

std::vector<std::string> TZQText::Wrap(std::string_view text, int32_t width, const Measure& measure) {
    std::vector<std::string> lines;
    std::string line;
    while (!text.empty()) {
        // A comma is searched only when no blank remains: "a,b c" gives "a,b " then "c", while
        // "a,b" gives "a," then "b".
        size_t end = text.find(' ');
        if (end == std::string_view::npos) end = text.find(',');
        end = end == std::string_view::npos ? text.size() : end + 1;
        const std::string token(text.substr(0, end));
        text.remove_prefix(end);
        // Checked before appending: at width 10, line "ab " (6) plus token "cd" (6) is 12, so "ab
        // " is emitted and "cd" starts the next line.
        if (measure(line) + measure(token) > width) {
            lines.push_back(line);
            line.clear();
        }
        line += token;
    }
    // Empty text yields no lines at all.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string TZQText::ReadTextFile(const std::string& name) {
    std::string text;
    // The appended line breaks contain no blank or comma, so a line's last word and the next
    // line's first word form one token.
    for (const std::string& line : ReadScriptLines(ResolveScriptPath(name), Cp1250ToUtf8(name))) text += line + "\r\n";
    return text;
}

void TZQText::Paint() {
    if (!Visible) return;
    LastX = X;
    LastY = Y;
    // Reselected on every paint since the shared font object may have been switched by another
    // user.
    font_.SetFont(FontIndex);
    const uint32_t lineHeight = static_cast<uint32_t>(font_.LineHeight());
    if (composedFont_ != FontIndex || composedLines_ != Lines) {
        composed_.clear();
        for (const std::string& line : Lines) composed_.push_back(font_.ComposeLine(line));
        composedLines_ = Lines;
        composedFont_ = FontIndex;
    }
    // Rows wrap like the engine's other 32-bit coordinates: a text placed at the far end of the
    // range puts its later lines off the screen instead of overflowing.
    uint32_t y = static_cast<uint32_t>(Y);
    for (const TVTTextLine& line : composed_) {
        line.Draw(X, static_cast<int32_t>(y));
        y += lineHeight;
    }
    Drawn = true;
}

void TZQText::Erase() {
    // Erases when something was drawn, or when a visible text has moved since its last paint; the
    // box uses the current Width and Height.
    if (!Drawn && !(Visible && (LastX != X || LastY != Y))) return;
    draw_.RestoreBackground(LastX, LastY, Width, Height);
    Drawn = false;
}

}  // namespace quarn
