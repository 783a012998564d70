/*
 * Draws a message as a box inside the player's own picture. Layout wraps the text and place line
 * to the font's measured widths, drops lines that do not fit the height, and centres the box,
 * caption bar and OK button. Paint then fills and draws exactly the rectangles that layout gives,
 * clipped to the target. Every width comes from measuring whole substrings with the system font,
 * so wrapping measures repeatedly rather than adding up letter widths.
 */
#include "platform/MessageBoxPainter.h"

#include <algorithm>

namespace quarn {
namespace {

constexpr int kBorder = 1;
constexpr int kPad = 12;
constexpr int kMinWidth = 240;
// Wider lines are hard to read, however wide the picture.
constexpr int kMaxTextWidth = 480;

struct Colour {
    uint8_t R, G, B;
};
constexpr Colour kFrame{64, 64, 64}, kPanel{240, 240, 240}, kCaptionBar{0, 0, 128}, kCaptionText{255, 255, 255},
    kText{0, 0, 0}, kButton{225, 225, 225};

// Clips the rectangle to the target, so parts off the picture are skipped; Right and Bottom are
// exclusive.
void Fill(const SurfaceView& target, const TRect& r, Colour c) {
    const int left = std::max(0, r.Left), right = std::min(target.Width, r.Right);
    const int top = std::max(0, r.Top), bottom = std::min(target.Height, r.Bottom);
    const uint32_t pixel = target.Format.FromRgb(c.R, c.G, c.B);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) target.Set(x, y, pixel);
}

// A rectangle in the frame colour with its inside in another.
void Panel(const SurfaceView& target, const TRect& r, Colour inside) {
    Fill(target, r, kFrame);
    Fill(target, {r.Left + kBorder, r.Top + kBorder, r.Right - kBorder, r.Bottom - kBorder}, inside);
}

// A UTF-8 continuation byte has the form 10xxxxxx; every other byte starts a character, so cuts
// made here never split one.
bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

}  // namespace

SystemFontSpec MessageBoxPainter::FontSpec() {
    SystemFontSpec spec;
    spec.Points = 9;
    return spec;
}

std::unique_ptr<MessageBoxPainter> MessageBoxPainter::Open(std::string& error) {
    auto font = SystemFont::Open(FontSpec(), error);
    if (!font) return nullptr;
    return std::unique_ptr<MessageBoxPainter>(new MessageBoxPainter(std::move(font)));
}

MessageBoxPainter::MessageBoxPainter(std::unique_ptr<SystemFont> font) : font_(std::move(font)) {}

int MessageBoxPainter::TextWidth(const std::string& text) const {
    int width = 0, height = 0;
    font_->Measure(text, width, height);
    return width;
}

// Returns the byte length of the longest prefix that ends at a character start and fits maxWidth.
// It keeps at least the first character, even when that character is too wide, as long as more
// follow. It returns 0 for one-character or empty text.
size_t MessageBoxPainter::FittingPrefix(const std::string& text, int maxWidth) const {
    size_t cut = 0;
    for (size_t i = 1; i < text.size(); ++i) {
        if (!StartsCharacter(text[i])) continue;
        if (cut != 0 && TextWidth(text.substr(0, i)) > maxWidth) break;
        cut = i;
    }
    return cut;
}

void MessageBoxPainter::Wrap(const std::string& paragraph, int maxWidth, std::vector<std::string>& lines) const {
    // Blanks before the first word stay (an indented place line).
    const size_t indent = std::min(paragraph.find_first_not_of(' '), paragraph.size());
    std::string line = paragraph.substr(0, indent);
    bool lineHasWord = false;
    for (size_t start = indent; start < paragraph.size();) {
        // Words are split at each single blank, so two blanks in a row give an empty word, which
        // keeps the extra blank in the line.
        const size_t end = std::min(paragraph.find(' ', start), paragraph.size());
        const std::string word = paragraph.substr(start, end - start);
        start = end + 1;
        std::string joined = lineHasWord ? line + " " + word : line + word;
        // A join that is too wide closes the current line and starts a new one with the word. With
        // room for ten letters, "abcdef ghij" becomes "abcdef" and "ghij".
        if (TextWidth(joined) > maxWidth) {
            if (lineHasWord) {
                lines.push_back(line);
                joined = word;
            }
            // A word wider than a line (a long file name) is broken after the most letters that fit.
            while (TextWidth(joined) > maxWidth) {
                const size_t cut = FittingPrefix(joined, maxWidth);
                if (cut == 0) break;  // a single letter wider than a line stands alone, clipped
                lines.push_back(joined.substr(0, cut));
                joined.erase(0, cut);
            }
        }
        line = joined;
        lineHasWord = true;
    }
    // The last line is pushed even when it is empty, so an empty paragraph still takes one line.
    lines.push_back(line);
}

void MessageBoxPainter::WrapParagraphs(const std::string& text, int maxWidth, std::vector<std::string>& lines) const {
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        // Each newline starts a paragraph; a trailing newline adds a final empty line.
        Wrap(text.substr(start, end == std::string::npos ? std::string::npos : end - start), maxWidth, lines);
        if (end == std::string::npos) return;
        start = end + 1;
    }
}

MessageBoxLayout MessageBoxPainter::Layout(const Message& message, int width, int height) const {
    MessageBoxLayout layout;
    int unused = 0;
    // The line height is measured on accented capitals and a descender, so each line has room
    // above and below.
    font_->Measure("ÁŐg", unused, layout.LineHeight);
    const int inset = kBorder + kPad;
    // The text width is the picture's width less both insets, at most kMaxTextWidth and at least
    // 16. A 300-pixel picture gives 300 - 26 = 274.
    const int maxText = std::max(16, std::min(kMaxTextWidth, width - 2 * inset));

    WrapParagraphs(message.Text, maxText, layout.Lines);
    if (!message.Place.empty()) WrapParagraphs(message.Place, maxText, layout.Lines);

    const int captionHeight = layout.LineHeight + 6;
    const int okWidth = std::max(75, TextWidth("OK") + 24), okHeight = layout.LineHeight + 10;
    // What the box needs besides its lines: the frame, the caption bar, the padding and the button.
    const int fixedHeight = 2 * kBorder + captionHeight + 3 * kPad + okHeight;
    // Lines beyond what fits under the fixed parts are dropped, but at least one line stays, even
    // in a picture too short for the box.
    const int fitting = std::max(1, (height - fixedHeight) / std::max(1, layout.LineHeight));
    if (int(layout.Lines.size()) > fitting) layout.Lines.resize(size_t(fitting));

    int content = std::max(okWidth, TextWidth(message.Caption) + 2 * 6);
    for (const std::string& line : layout.Lines) content = std::max(content, TextWidth(line));
    // The box widens to its widest line, is at least kMinWidth wide, and never exceeds the
    // picture. Left and top clamp at 0, so an oversized box starts at the picture's corner.
    const int boxWidth = std::min(std::max(content + 2 * inset, kMinWidth), std::max(width, 1));
    const int boxHeight = fixedHeight + int(layout.Lines.size()) * layout.LineHeight;
    const int left = std::max(0, (width - boxWidth) / 2), top = std::max(0, (height - boxHeight) / 2);

    layout.Box = {left, top, left + boxWidth, top + boxHeight};
    layout.CaptionBar = {left + kBorder, top + kBorder, left + boxWidth - kBorder, top + kBorder + captionHeight};
    layout.TextX = left + inset;
    layout.TextY = layout.CaptionBar.Bottom + kPad;
    const int okLeft = left + (boxWidth - okWidth) / 2;
    // The button sits one pad below the last line, which leaves the third pad of fixedHeight and
    // the lower border beneath it.
    const int okTop = layout.TextY + int(layout.Lines.size()) * layout.LineHeight + kPad;
    layout.Ok = {okLeft, okTop, okLeft + okWidth, okTop + okHeight};
    return layout;
}

void MessageBoxPainter::Paint(const SurfaceView& target, const Message& message, const MessageBoxLayout& layout) const {
    Panel(target, layout.Box, kPanel);
    Fill(target, layout.CaptionBar, kCaptionBar);
    // The caption is inset 6 pixels, matching the 2 * 6 added to its width in Layout.
    font_->Draw(target, layout.CaptionBar.Left + 6, layout.CaptionBar.Top + 3, kCaptionText.R, kCaptionText.G,
                kCaptionText.B, message.Caption);
    int y = layout.TextY;
    for (const std::string& line : layout.Lines) {
        font_->Draw(target, layout.TextX, y, kText.R, kText.G, kText.B, line);
        y += layout.LineHeight;
    }
    Panel(target, layout.Ok, kButton);
    // The label is centred across the button; 5 pixels down is half of the 10 added to the line
    // height for the button.
    const int okX = layout.Ok.Left + (layout.Ok.Width() - TextWidth("OK")) / 2;
    font_->Draw(target, okX, layout.Ok.Top + 5, kText.R, kText.G, kText.B, "OK");
}

}  // namespace quarn
