#pragma once
// Result codes, status bits and buffer flags of the sound device, with the old device's values
// (the result texts of DSoundResultText and the flags that players pass are those numbers).
#include <cstdint>

namespace quarn {

inline constexpr int32_t DS_OK = 0;
inline constexpr int32_t DSERR_OUTOFMEMORY = int32_t(0x8007000Eu);
inline constexpr int32_t DSERR_INVALIDPARAM = int32_t(0x80070057u);
inline constexpr int32_t DSERR_CONTROLUNAVAIL = int32_t(0x8878001Eu);
inline constexpr int32_t DSERR_INVALIDCALL = int32_t(0x88780032u);
inline constexpr int32_t DSERR_BADFORMAT = int32_t(0x88780064u);
inline constexpr int32_t DSERR_NODRIVER = int32_t(0x88780078u);

inline constexpr uint32_t DSBSTATUS_PLAYING = 0x1;
inline constexpr uint32_t DSBSTATUS_LOOPING = 0x4;

inline constexpr uint32_t DSBCAPS_CTRLFREQUENCY = 0x20;
inline constexpr uint32_t DSBCAPS_CTRLPAN = 0x40;
inline constexpr uint32_t DSBCAPS_CTRLVOLUME = 0x80;
inline constexpr uint32_t DSBCAPS_STICKYFOCUS = 0x4000;
inline constexpr uint32_t DSBCAPS_GLOBALFOCUS = 0x8000;
inline constexpr uint32_t DSBCAPS_GETCURRENTPOSITION2 = 0x10000;

inline constexpr uint32_t DSBSIZE_MIN = 4;
inline constexpr uint32_t DSBSIZE_MAX = 0x0FFFFFFF;

inline constexpr int32_t DSBVOLUME_MIN = -10000;
inline constexpr int32_t DSBVOLUME_MAX = 0;
inline constexpr int32_t DSBPAN_LEFT = -10000;
inline constexpr int32_t DSBPAN_RIGHT = 10000;
inline constexpr uint32_t DSBFREQUENCY_ORIGINAL = 0;

}  // namespace quarn
