#pragma once
// Every message the player shows, in its own words, with its English meaning and the usual fix:
// the one list that docs/script-reference.md's message table, --check and --lint follow.
#include <span>
#include <string>
#include <string_view>

#include "platform/MessagePlace.h"

namespace quarn {

struct MessageEntry {
    // The message as shown (UTF-8). A part in angle brackets ("<name>") stands for what varies:
    // a name from the script, a file, a reason; it may be empty.
    const char* Text;
    const char* Meaning;  // English
    const char* Fix;      // the usual fix, English
};

std::span<const MessageEntry> MessageCatalogue();

// The entry of a shown text, or null. A load error's line (" Sor:12") is not part of its text.
const MessageEntry* FindMessage(std::string_view text);

// The text with its English meaning after it, "Nem létező szekció: BOUNSE (no such section)";
// a text the catalogue does not have stays as it is.
std::string WithMeaning(const std::string& text);

// The catalogue's meanings for the message desk (--check).
class CatalogueGlossary final : public MessageGlossary {
public:
    std::string Meaning(const std::string& text) const override;
};

}  // namespace quarn
