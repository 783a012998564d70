#pragma once
// The keyword table of run-time commands and the truth words of flag parameters.
#include <optional>
#include <string_view>

namespace quarn {

// Command codes: the position in the keyword table. The code decides what the loader reads:
// codes below kFirstTextCode take nothing, codes from kFirstControlCode take a control name first.
enum Keyword : int {
    kNothing, kFreeSectionControls, kReturn, kQuit, kCursorOn, kCursorOff, kShowFps, kHideFps,
    kWaitRetraceOn, kWaitRetraceOff, kShowTimer, kRedrawAlways, kShowCallerControls, kEndPart,
    kLowVidMem, kClear, kWait, kCall, kRepeatedCall, kIfCall, kJump, kIfJump, kExecute, kWinOpen,
    kLoadBackground, kSetValue, kIfSetValue, kSet3DZoom,
    kSetImagePos, kSetImageAnim, kShowImage, kImageAlpha, kMoveImage, kMoveImageAlpha, kResizeImage,
    kMoveResizeImage, kMoveButton, kButtonAlpha, kSetButton, kShowText, kMoveText, kWaitFor,
    kWaitForPos, kPlayAnim, kMoveAnim, kStopAnim, kPlaySound, kShowMusicPos, kStopSound, kShow3DObj,
    kMove3DObj, kRot3DObjAlfa, kRot3DObjBeta, kRot3DObjGamma, kZoom3D, kFree,
    kKeywordCount
};

inline constexpr int kFirstTextCode = kLowVidMem;
inline constexpr int kFirstControlCode = kSetImagePos;

std::string_view KeywordName(int code);
// Exact lookup of an upper-case command word; nullopt when it is not in the table.
std::optional<int> FindKeyword(std::string_view word);

// Truth value of a flag word (already upper-cased); nullopt when the word is none of the list.
std::optional<bool> LoadTimeFlag(std::string_view word);
std::optional<bool> RunTimeFlag(std::string_view word);

}  // namespace quarn
