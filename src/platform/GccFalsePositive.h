#pragma once
// GCC 12's optimiser warns of overlaps, bounds and uninitialised members inside inlined standard
// library code where there are none. Around the one statement it warns about, with the reason on
// the line above:
//     QUARN_GCC_FALSE_POSITIVE_BEGIN("-Wrestrict")
//     text = ":" + more;
//     QUARN_GCC_FALSE_POSITIVE_END
// Other compilers see nothing here.
#if defined(__GNUC__) && !defined(__clang__)
#define QUARN_GCC_PRAGMA(text) _Pragma(#text)
#define QUARN_GCC_FALSE_POSITIVE_BEGIN(warning) \
    _Pragma("GCC diagnostic push") QUARN_GCC_PRAGMA(GCC diagnostic ignored warning)
#define QUARN_GCC_FALSE_POSITIVE_END _Pragma("GCC diagnostic pop")
#else
#define QUARN_GCC_FALSE_POSITIVE_BEGIN(warning)
#define QUARN_GCC_FALSE_POSITIVE_END
#endif
