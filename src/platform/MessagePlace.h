#pragma once
// Where a message came from: the line under its text that names the script's command, its section
// and the media file involved ("  at show.qrn:9 in [BOUNCE], file BROKEN.MP3").
#include <string>

namespace quarn {

// What the script engine tells the message desk about the work under way on the thread that plays.
class MessagePlaces {
public:
    virtual ~MessagePlaces() = default;
    // "show.qrn:9 in [BOUNCE]": the script line whose work is under way and its section; empty
    // while none is.
    virtual std::string Where() const = 0;
};

// English meanings of the messages' texts, which --check writes after each text.
class MessageGlossary {
public:
    virtual ~MessageGlossary() = default;
    // The meaning of a message's text (UTF-8); empty when it has none.
    virtual std::string Meaning(const std::string& text) const = 0;
};

// The place line for where (empty: no line at all) and the media file (UTF-8; empty: none).
std::string PlaceLine(const std::string& where, const std::string& file);

}  // namespace quarn
