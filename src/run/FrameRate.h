#pragma once
// Frames built and frames presented in each second of real time: what SHOWFPS shows and what
// --debug reports once a second ("[Frames] 60 built, 14 presented in the last second").
#include <cstdint>

namespace quarn {

class FrameRate {
public:
    // A frame ended at nowMs, presented or left unpresented because its picture was unchanged.
    // True when a second has passed since the last figures: Built and Presented hold new ones.
    bool Count(uint32_t nowMs, bool presented);
    uint32_t Built() const { return built_; }
    uint32_t Presented() const { return presented_; }

private:
    bool started_ = false;
    uint32_t since_ = 0;
    uint32_t builtCount_ = 0, presentedCount_ = 0;
    uint32_t built_ = 0, presented_ = 0;
};

}  // namespace quarn
