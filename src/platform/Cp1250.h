#pragma once
// Script text is Windows-1250 bytes everywhere inside the engine; UTF-8 exists only at the
// platform boundary (message boxes, window titles, file names). These are the conversions.
#include <string>
#include <string_view>

namespace quarn {

// Windows-1250 bytes to UTF-8 (the five unassigned bytes become U+FFFD).
std::string Cp1250ToUtf8(std::string_view text);

// UTF-8 to Windows-1250; characters that Windows-1250 lacks (and broken sequences) become '?'.
// When lossless is given, it tells whether every character had a Windows-1250 byte.
std::string Utf8ToCp1250(std::string_view text, bool* lossless = nullptr);

// Code points of UTF-8 text; each byte of a broken sequence gives U+FFFD.
std::u32string Utf8ToCodePoints(std::string_view text);

// True when text is well-formed UTF-8 (plain ASCII included).
bool IsValidUtf8(std::string_view text);

// Script text read from a file: a UTF-8 byte-order mark, or bytes above 127 that form valid
// UTF-8 throughout, mean UTF-8 (converted, mark dropped); anything else is Windows-1250 as it is.
std::string ScriptTextToCp1250(std::string_view bytes);

// Upper case of a Windows-1250 byte: a-z and the accented letters (á to Á, ő to Ő, ű to Ű, ...).
char Cp1250Upper(char c);
std::string Cp1250Upper(std::string_view text);
// ASCII-only upper case (a-z).
std::string AsciiUpper(std::string_view text);

// Upper-cases a UTF-8 string by the Windows-1250 letter pairs (used to compare file names).
std::string Utf8FoldCase(std::string_view text);

}  // namespace quarn
