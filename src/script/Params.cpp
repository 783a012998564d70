/*
 * Takes apart the parameter text of script lines in two ways. The load-time readers peel one
 * parameter at a time off the front of the remaining text through NextParam, convert it, and throw
 * LineError on bad input. The run-time readers split at commas through RunParam and never throw:
 * RunIntValue hands back nullopt and RunFlag falls back to true. Both sides share ParseScriptInt
 * and ColourWord, so a number or colour word means the same in either.
 */
#include "script/Params.h"

#include <charconv>

#include "platform/Cp1250.h"
#include "script/Keywords.h"

namespace quarn {
namespace {

const char* const kLineError = "Paraméter hiba.";
const char* const kIntError = "Hibás egész szám paraméter.";
const char* const kFlagError = "Hibás logikai paraméter.";

// The cast to unsigned char matters: a signed Windows-1250 letter above 127 would otherwise be
// negative and be trimmed as a blank.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The words must already be upper case, which NextParam and RunParam ensure; WHITE is -1, that is
// all 32 bits set.
std::optional<int32_t> ColourWord(std::string_view word) {
    if (word == "BLACK") return 0;
    if (word == "WHITE") return -1;
    return std::nullopt;
}

}  // namespace

std::string TrimScript(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

// Only leading spaces are skipped, and any trailing character fails. The sign comes before the hex
// prefix, so "-$10" gives -16 and "-$1" gives -1.
std::optional<int32_t> ParseScriptInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    bool hex = false;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // A lone sign or prefix, such as "-" or "$", has no digits.
    if (i >= text.size()) return std::nullopt;
    uint64_t value = 0;
    // Decimal allows 2147483648 only when negative, so "-2147483648" reaches INT32_MIN.
    const uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    for (; i < text.size(); ++i) {
        const int d = hex ? HexDigit(text[i]) : (IsDigit(text[i]) ? text[i] - '0' : -1);
        if (d < 0) return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<uint64_t>(d);
        // The check runs after every digit, so value stays below 16 times the limit and the
        // uint64_t cannot overflow, whatever the number of digits.
        if (value > limit) return std::nullopt;
    }
    const uint32_t bits = static_cast<uint32_t>(value);
    // The negation is done in unsigned arithmetic: for 0x80000000 it gives 0x80000000 again, which
    // converts to INT32_MIN.
    return static_cast<int32_t>(negative ? 0u - bits : bits);
}

int32_t ConvertScriptInt(std::string_view text) {
    if (auto v = ParseScriptInt(text)) return *v;
    throw ConversionError("'" + Cp1250ToUtf8(text) + "' is not a valid integer value");
}

std::optional<double> ParseScriptFloat(std::string_view text) {
    const std::string t = TrimScript(text);
    std::string_view s = t;
    // One sign at most, so "+-1" is no number.
    const bool plus = !s.empty() && s.front() == '+';
    if (plus) s.remove_prefix(1);
    // Only the plain written forms: no "inf", "nan" or hexadecimal floats.
    size_t i = (!plus && !s.empty() && s.front() == '-') ? 1 : 0;
    size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    }
    // Digits before and after the point count together, so ".5" and "5." are accepted but "."
    // alone is not.
    if (digits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < s.size() && IsDigit(s[i])) ++i, ++expDigits;
        if (expDigits == 0) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    std::string plain(s);
    if (plain.back() == '.') plain.pop_back();  // "1." is a whole number
    double value = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // An exponent out of range, such as "1e999", comes back as an error code and gives nullopt.
    if (ec != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
    return value;
}

// A quoted parameter is returned with its quotes, case and inner blanks. Anything after the
// closing quote up to the next comma is dropped. Other parameters end at the first comma, or else
// at ')', and are upper-cased. Example: for "\"Hi\", 5)" the first call returns "\"Hi\"" and
// leaves "5)", and the next call returns "5" and leaves "".
std::string NextParam(std::string& rest) {
    if (rest.empty()) return {};
    if (rest.front() == '"') {
        const size_t close = rest.find('"', 1);
        if (close == std::string::npos) throw LineError(kLineError);
        std::string result = rest.substr(0, close + 1);
        rest.erase(0, close + 1);
        // With no comma after a last quoted parameter, the trailing text, such as ")", stays in
        // rest.
        if (const size_t comma = rest.find(','); comma != std::string::npos) rest.erase(0, comma + 1);
        rest = TrimScript(rest);
        return result;
    }
    if (const size_t comma = rest.find(','); comma != std::string::npos) {
        std::string result = AsciiUpper(TrimScript(std::string_view(rest).substr(0, comma)));
        rest = TrimScript(std::string_view(rest).substr(comma + 1));
        return result;
    }
    if (const size_t close = rest.find(')'); close != std::string::npos) {
        std::string result = AsciiUpper(TrimScript(std::string_view(rest).substr(0, close)));
        rest.erase(0, close + 1);
        return result;
    }
    throw LineError(kLineError);
}

int32_t IntParam(std::string& rest) {
    const std::string p = NextParam(rest);
    // Colour words are tried before numbers.
    if (auto c = ColourWord(p)) return *c;
    if (auto v = ParseScriptInt(p)) return *v;
    throw LineError(kIntError);
}

double FloatParam(std::string& rest) {
    if (auto v = ParseScriptFloat(NextParam(rest))) return *v;
    throw LineError(kIntError);
}

bool FlagParam(std::string& rest) {
    if (auto v = LoadTimeFlag(NextParam(rest))) return *v;
    throw LineError(kFlagError);
}

std::string Unquoted(std::string_view param) {
    // Quotes are stripped only when both ends have one; a single '"' stays as it is.
    if (param.size() >= 2 && param.front() == '"' && param.back() == '"') param = param.substr(1, param.size() - 2);
    return std::string(param);
}

// Takes everything up to ')', commas included. Without ')' the whole rest is taken untrimmed.
std::string RestParam(std::string& rest) {
    if (const size_t close = rest.find(')'); close != std::string::npos) {
        std::string result = AsciiUpper(TrimScript(std::string_view(rest).substr(0, close)));
        rest.erase(0, close + 1);
        return result;
    }
    std::string result = AsciiUpper(rest);
    rest.clear();
    return result;
}

// Splits only at commas, with no handling of quotes or ')'. For "10, white" it returns "10" and
// leaves " white", which the next call trims to "WHITE".
std::string RunParam(std::string& params) {
    if (const size_t comma = params.find(','); comma != std::string::npos) {
        std::string result = AsciiUpper(TrimScript(std::string_view(params).substr(0, comma)));
        params.erase(0, comma + 1);
        return result;
    }
    std::string result = AsciiUpper(TrimScript(params));
    params.clear();
    return result;
}

std::optional<int32_t> RunIntValue(std::string_view param) {
    if (param.empty()) return -1;
    if (auto c = ColourWord(param)) return *c;
    return ParseScriptInt(param);
}

// Whatever RunTimeFlag maps to no value counts as true.
bool RunFlag(std::string& params) { return RunTimeFlag(RunParam(params)).value_or(true); }

}  // namespace quarn
