#pragma once
// Reading the parameters of a script line: the load-time readers (which stop loading with a
// LineError) and the run-time readers (which never fail).
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quarn {

// A load-time fault of one line; the loader adds the line number. what() is UTF-8.
class LineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Removes blanks and control characters (bytes up to 32) from both ends.
std::string TrimScript(std::string_view text);

// The integer conversion of script numbers: optional blanks and sign, then decimal digits or
// hexadecimal digits after "$", "X" or "0X". Hexadecimal takes the whole 32 bits ($FFFFFFFF is -1).
std::optional<int32_t> ParseScriptInt(std::string_view text);
// The integer conversion that raises: a text that does not convert throws ConversionError, which
// ends play through the failure report.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
int32_t ConvertScriptInt(std::string_view text);
// Decimals written with "." whatever the locale: sign, digits, fraction, exponent.
std::optional<double> ParseScriptFloat(std::string_view text);

// Load-time readers; each consumes its parameter from the front of `rest`.
std::string NextParam(std::string& rest);
int32_t IntParam(std::string& rest);
double FloatParam(std::string& rest);
bool FlagParam(std::string& rest);
std::string RestParam(std::string& rest);
// A quoted parameter without its surrounding pair of quotes (they keep its case and blanks and
// are not part of it); any other text as it is.
std::string Unquoted(std::string_view param);

// Run-time readers on a command's parameter text.
std::string RunParam(std::string& params);
// The integer form of a run-time parameter: empty gives -1, BLACK 0, WHITE -1; nullopt when the
// text does not convert (the caller warns and uses 0).
std::optional<int32_t> RunIntValue(std::string_view param);
bool RunFlag(std::string& params);

}  // namespace quarn
