#pragma once
// The animation control: a video played by a video player of the 2D engine inside the picture.
#include <cstdint>
#include <memory>

#include "script/ControlSpecs.h"
#include "script/EffectWork.h"
#include "script/Records.h"

namespace quarn {

class TQuarn;
class TVTEngine;
class TVTAnimPlay;

class TZQAnim final : public TZQControlObject {
public:
    // Loads the video, stopped at its start; a video that cannot be opened is reported by the
    // player and the control draws nothing.
    TZQAnim(TQuarn& owner, TVTEngine& engine, const AnimSpec& spec);
    ~TZQAnim() override;

    // WAITFOR and PLAYANIM's Active: the video plays.
    bool Busy() const override;
    void ReleaseBusy() override { Work.Busy = false; }
    void Erase() override;
    void Paint() override;

    // PLAYANIM and STOPANIM.
    void Run();
    void Stop();
    // WAITFORPOS: the stream time (100 ns) has not reached position yet.
    bool BeforePosition(int32_t position) const;
    // MOVEANIM's value: the left and top of the destination rectangle. MoveTo returns whether
    // they changed.
    int32_t Left() const;
    int32_t Top() const;
    bool MoveTo(int32_t x, int32_t y);

    bool Visible = true;
    bool Drawn = false;
    int32_t LastX, LastY;
    TZQEffectWork Work;
    TQuarn& Owner;
    std::unique_ptr<TVTAnimPlay> Player;

private:
    TVTEngine& engine_;
};

}  // namespace quarn
