#pragma once
// A message box that the player draws itself: a grey panel with a caption bar, the text in lines
// that fit, and an OK button, in the system font, centred over whatever picture it is drawn on.
#include <memory>
#include <string>
#include <vector>

#include "graphics/PixelFormat.h"
#include "graphics/Rect.h"
#include "platform/Dialogs.h"
#include "platform/SystemFont.h"

namespace quarn {

struct MessageBoxLayout {
    TRect Box;
    TRect CaptionBar;
    TRect Ok;
    int TextX = 0;
    int TextY = 0;
    int LineHeight = 0;
    std::vector<std::string> Lines;  // the text, then its place line, wrapped
};

class MessageBoxPainter {
public:
    // The font the box is written in.
    static SystemFontSpec FontSpec();
    // Null with error set when no system font can be opened.
    static std::unique_ptr<MessageBoxPainter> Open(std::string& error);

    // The box of a message centred in an area of width x height: its lines wrapped to the area's
    // width (a word wider than that broken between letters); lines beyond its height are left out.
    MessageBoxLayout Layout(const Message& message, int width, int height) const;
    // Draws the box as laid out into target, any pixel format, clipped to it.
    void Paint(const SurfaceView& target, const Message& message, const MessageBoxLayout& layout) const;

private:
    explicit MessageBoxPainter(std::unique_ptr<SystemFont> font);
    int TextWidth(const std::string& text) const;
    // Lines of at most maxWidth pixels: each paragraph (a line of text) wrapped between words.
    void WrapParagraphs(const std::string& text, int maxWidth, std::vector<std::string>& lines) const;
    void Wrap(const std::string& paragraph, int maxWidth, std::vector<std::string>& lines) const;
    // The bytes of text's longest start, of one letter at least, within maxWidth; 0 for one letter.
    size_t FittingPrefix(const std::string& text, int maxWidth) const;

    std::unique_ptr<SystemFont> font_;
};

}  // namespace quarn
