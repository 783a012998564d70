/*
 * Keeps the fixed table of shown messages and matches a shown text back to its entry. FindMessage
 * strips a trailing line mark with WithoutLine, then tries each entry in table order with Matches,
 * where a part in angle brackets stands for any run of characters; the first match wins.
 * WithMeaning and CatalogueGlossary::Meaning build on FindMessage to add the English meaning.
 */
#include "script/MessageCatalogue.h"

#include <cctype>
#include <iterator>

namespace quarn {
namespace {

// Order matters where two patterns could match one text, because FindMessage returns the first.
// Each Text is matched whole against the shown text without its line mark, so an entry's fixed
// parts must be written exactly as the message is built, spaces and punctuation included.
constexpr MessageEntry kMessages[] = {
    // Loading: the script ends, and the line is named (" Sor:12").
    {"Hibás szekciófej.", "malformed section header", "close the section name with ]"},
    {"Nem használható szekció név: <name>", "section name not allowed",
     "rename the section: RETURN and the main section's name are taken"},
    {"Ez a szekció név már létezik: <name>", "section name already exists", "give one of the two sections another name"},
    {"Ismeretlen parancs: <word>", "unknown command", "correct the command's spelling"},
    {"Paraméter hiba.", "parameter error", "close the quote or the parenthesis"},
    {"Hibás egész szám paraméter.", "bad whole-number parameter", "write a whole number, such as 500"},
    {"Hibás logikai paraméter.", "bad flag parameter", "write TRUE or FALSE"},
    {"Már létező változó: <name>", "variable already exists", "create each variable once"},
    {"Érvénytelen kontrolnév: <name>", "no control of that name", "create the control above the line that names it"},
    {"Körkörös beillesztés: <file>", "circular inclusion", "remove the include line that leads back to its own file"},
    {"Control kind not available on this engine: <command>", "this engine cannot show that kind of control",
     "use the 2D engine (USESOFTWARE), or leave the line out"},
    {"<file> script nem található.", "script not found", "check the script's name and folder"},
    {"Inicializálás hiba: <reason>", "the engine could not start", "see the reason: a display, a size, a font package"},
    {"Cannot open file <file>", "a file cannot be opened", "check that the file (an included file, a package) is there"},
    {"The engine line has changed: restart the player to use it. The version before the change plays on.",
     "--watch: a changed engine line needs a new start", "start the player again"},
    // Packaged scripts.
    {"Resource open error.", "the show's package cannot be opened", "rebuild the package named after the player"},
    {"Resource read error.", "the package has no script named after the player", "pack the script under that name"},
    {"using: Quarn script.qrn", "no script to play", "name a script, or pack one named after the player"},
    // Play: the commands of the script.
    {"Nem létező szekció: <name>", "no such section", "correct the name in the CALL, JUMP or button, or add the section"},
    {"Visszatérés (Return) hívás nélkül.", "RETURN without a CALL",
     "reach the section with CALL, or leave it with JUMP"},
    {"Változó nem létezik: <name>", "no such variable", "create the variable with CREATEVAR above"},
    {"Érvénytelen operátor: <operator>", "invalid operator", "use =, <, <=, >, >= or <>"},
    {"Hibás egész szám effekt paraméter.", "bad whole-number parameter in a played command (0 is used)",
     "write a whole number; an effect needs its duration too"},
    {"Ismeretlen hiba miatt a program futása megszakadt!", "play stopped by an unexpected error",
     "run with --debug to see the cause"},
    // Pictures and packages.
    {"[VT Sprite] Load error! File: <file>", "the picture cannot be loaded",
     "check the file's name; pictures are BMP, JPG or SPR files"},
    {"Sprite load texture from file error. (<reason>)", "the picture cannot be loaded by the accelerated engine",
     "check the file's name; pictures are BMP, JPEG, PNG or TGA files"},
    {"Not Vantor resource file! (Open/Load)", "not a package", "make the package again with quarn-pack"},
    {"<entry> resource not found! (ReadByName, ReadByNumber)", "the package has no such entry",
     "check the name, or add the file to the package"},
    {"<entry> resource not found, package damaged! (ReadByName)", "the package is damaged",
     "make the package again with quarn-pack"},
    {"<entry> resource damaged! (ReadByName)", "the entry is damaged", "make the package again with quarn-pack"},
    // Music and video.
    {"(DirectShow) Error during GraphBuilder.RenderFile.", "the music file cannot be decoded",
     "convert the music to MP3, OGG or WAV"},
    {"(DirectShow) Error during init the play.", "the music file has no sound to play",
     "check the file; convert it again"},
    {"[AnimPlay] Error during opening file: <file> <reason>", "the video file cannot be opened",
     "check the file; convert it again"},
    {"[AnimPlay] Error during getting Media Stream Format. <reason>", "the video has no picture that can be decoded",
     "convert the video again"},
    {"[AnimPlay] Error during creating DirectDraw stream sample. <reason>",
     "the video's pictures cannot be converted for the display", "convert the video again"},
    {"[AnimPlay] Error during adding primary audio stream. <reason>", "the video's sound cannot be decoded",
     "convert the video again"},
    // 3D objects.
    {"[VN 3D] Damaged mesh: <name>", "the 3D object's file is damaged or missing", "check the name, or export it again"},
    // Sound.
    {"[DirectSound] Wave is invalid!", "not a wave file", "save the sound as a WAV file"},
    {"[DirectSound] Wave format is invalid!", "the wave's format cannot be played",
     "save it as 8- or 16-bit PCM"},
    {"[DirectSound] Createbuffer error!", "no player can be made for the sound", "save it as 8- or 16-bit PCM"},
    {"[DirectSound] WaveStream not set!", "the sound has no wave to play", "check the sound's file"},
    {"[DirectSound] Stream has already been opened!", "the wave file is open already", "check the sound's file"},
    {"[DirectSound] Stream not opened!", "the wave file is not open", "check the sound's file"},
    {"[DirectSound] Sound card not installed!", "no sound card", "check the sound settings, or play with --mute"},
    {"[DirectSound] DirectSound not created!", "no sound device", "check the sound settings, or play with --mute"},
    {"[DirectSound] DirectSound buffer not created!", "no player for the sound", "check the sound settings"},
    {"[DirectSound] DirectSound cannot be locked!", "the sound's player cannot be filled", "check the sound settings"},
    {"[DirectSound] DirectSoundCreate: <reason>", "the sound card cannot be opened",
     "check the sound settings, or play with --mute"},
    {"[DirectSound] SetFormat: <reason>", "the sound card refuses the format", "check the sound settings"},
    // The display.
    {"SetDisplayMode: <reason>", "the display cannot show the presentation", "play in a window, or with --bits 15"},
    {"CreateSurface: <reason>", "no picture can be made for the window", "check the display"},
    {"Create Offscreen surface: <reason>", "no picture can be made in memory", "free memory, or use smaller pictures"},
    {"D3D device create error. (<reason>)", "the accelerated engine cannot draw", "use the 2D engine (USESOFTWARE)"},
};

// text matches pattern, whose "<...>" parts match any run of characters.
bool Matches(std::string_view pattern, std::string_view text) {
    // Example: the pattern "Már létező változó: <name>" against "Már létező változó: X". The parts
    // before "<" agree and the rest of the pattern is empty, which matches only the empty tail, so
    // the placeholder takes "X". A placeholder may take nothing, since at starts at open.
    const size_t open = pattern.find('<');
    if (open == std::string_view::npos) return pattern == text;
    if (text.substr(0, open) != pattern.substr(0, open)) return false;
    const size_t close = pattern.find('>', open);
    const std::string_view rest = pattern.substr(close + 1);
    // Every split point is tried in turn and the rest of the pattern is matched recursively, so a
    // pattern with several placeholders backtracks until some split fits.
    for (size_t at = open; at <= text.size(); ++at)
        if (Matches(rest, text.substr(at))) return true;
    return false;
}

// The text without a load error's " Sor:12".
std::string_view WithoutLine(std::string_view text) {
    // Example: "Hibás szekciófej. Sor:12" loses " Sor:12", but " Sor:" with nothing after it, or "
    // Sor:1a", leaves the text unchanged. rfind takes the last " Sor:", so an earlier one inside a
    // name stays.
    const size_t at = text.rfind(" Sor:");
    if (at == std::string_view::npos || at + 5 == text.size()) return text;
    for (size_t i = at + 5; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return text;
    return text.substr(0, at);
}

}  // namespace

std::span<const MessageEntry> MessageCatalogue() { return kMessages; }

// Returns a pointer into the static table, valid for the whole run, or null when no entry matches.
const MessageEntry* FindMessage(std::string_view text) {
    const std::string_view bare = WithoutLine(text);
    for (const MessageEntry& m : kMessages)
        if (Matches(m.Text, bare)) return &m;
    return nullptr;
}

std::string CatalogueGlossary::Meaning(const std::string& text) const {
    const MessageEntry* entry = FindMessage(text);
    // A text that no entry matches has an empty meaning.
    return entry ? entry->Meaning : std::string();
}

// Example: "Nem létező szekció: BOUNSE Sor:3" matches once its line mark is dropped, but the
// meaning is added after the whole text, line mark included.
std::string WithMeaning(const std::string& text) {
    const MessageEntry* entry = FindMessage(text);
    return entry ? text + " (" + entry->Meaning + ")" : text;
}

}  // namespace quarn
