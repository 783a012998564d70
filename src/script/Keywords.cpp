/*
 * Maps keyword words to command codes by their place in kNames, and flag words to true or false. A
 * code is an index, so kNames must stay in the order of the code constants. KeywordName and
 * FindKeyword undo each other for any code in range. A flag is looked up in the common pairs
 * first, then in the load-time or the run-time pairs.
 */
#include "script/Keywords.h"

#include <array>

namespace quarn {
namespace {

// The position is the command code. A list longer than kKeywordCount does not compile.
constexpr std::array<std::string_view, kKeywordCount> kNames = {
    "NOTHING", "FREESECTIONCONTROLS", "RETURN", "QUIT", "CURSORON", "CURSOROFF", "SHOWFPS", "HIDEFPS",
    "WAITRETRACEON", "WAITRETRACEOFF", "SHOWTIMER", "REDRAWALWAYS", "SHOWCALLERCONTROLS", "ENDPART",
    "LOWVIDMEM", "CLEAR", "WAIT", "CALL", "REPEATEDCALL", "IFCALL", "JUMP", "IFJUMP", "EXECUTE",
    "WINOPEN", "LOADBACKGROUND", "SETVALUE", "IFSETVALUE", "SET3DZOOM",
    "SETIMAGEPOS", "SETIMAGEANIM", "SHOWIMAGE", "IMAGEALPHA", "MOVEIMAGE", "MOVEIMAGEALPHA",
    "RESIZEIMAGE", "MOVERESIZEIMAGE", "MOVEBUTTON", "BUTTONALPHA", "SETBUTTON", "SHOWTEXT", "MOVETEXT",
    "WAITFOR", "WAITFORPOS", "PLAYANIM", "MOVEANIM", "STOPANIM", "PLAYSOUND", "SHOWMUSICPOS",
    "STOPSOUND", "SHOW3DOBJ", "MOVE3DOBJ", "ROT3DOBJALFA", "ROT3DOBJBETA", "ROT3DOBJGAMMA", "ZOOM3D",
    "FREE",
};

struct FlagPair {
    std::string_view True, False;
};

// Pairs that mean the same at load time and at run time.
constexpr FlagPair kCommonFlags[] = {
    {"TRUE", "FALSE"}, {"VISIBLE", "INVISIBLE"}, {"ENABLED", "DISABLED"}, {"AUTODONE", "NOAUTODONE"},
    {"LOOPED", "NOLOOPED"}, {"CONTINOUOS", "NOCONTINOUOS"},
    {"SHOWINVISIBLEFACES", "NOSHOWINVISIBLEFACES"}, {"SPRITE", "NOSPRITE"}, {"ON", "OFF"},
    {"MUSTCLEAR", "NOTMUSTCLEAR"}, {"FLIP", "NOFLIP"}, {"ALTERNATE", "NOALTERNATE"},
};
// The false word of ONEPLAY is spelt differently in the two lists, and the engine and capture
// words exist only at load time.
constexpr FlagPair kLoadOnlyFlags[] = {{"ONEPLAY", "NOONEOPLAY"}, {"USED3D", "USESOFTWARE"}, {"CAPTURE", "NOCAPTURE"}};
constexpr FlagPair kRunOnlyFlags[] = {{"ONEPLAY", "NOONEPLAY"}};

// The first pair holding the word wins. The compare is exact and case-sensitive. A word in no pair
// gives nullopt.
template <size_t N>
std::optional<bool> Lookup(const FlagPair (&pairs)[N], std::string_view word) {
    for (const auto& p : pairs) {
        if (word == p.True) return true;
        if (word == p.False) return false;
    }
    return std::nullopt;
}

}  // namespace

// A code out of range gives an empty view.
std::string_view KeywordName(int code) {
    return code >= 0 && code < kKeywordCount ? kNames[static_cast<size_t>(code)] : std::string_view();
}

// The search is linear and exact. Every name is upper-case, so a word must be upper-cased before
// the search.
std::optional<int> FindKeyword(std::string_view word) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == word) return static_cast<int>(i);
    return std::nullopt;
}

std::optional<bool> LoadTimeFlag(std::string_view word) {
    if (auto v = Lookup(kCommonFlags, word)) return v;
    return Lookup(kLoadOnlyFlags, word);
}

// At run time "NOONEPLAY" is false, while the load-time spelling is not known here.
std::optional<bool> RunTimeFlag(std::string_view word) {
    if (auto v = Lookup(kCommonFlags, word)) return v;
    return Lookup(kRunOnlyFlags, word);
}

}  // namespace quarn
