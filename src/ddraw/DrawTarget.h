#pragma once
// The one program-wide drawing target: every 2D pixel loop writes where it points. Code that
// draws elsewhere saves it, selects its own target and restores it (DrawTargetScope).
#include "graphics/PixelFormat.h"

namespace quarn {

extern SurfaceView DrawTarget;

class DrawTargetScope {
public:
    explicit DrawTargetScope(const SurfaceView& target) : saved_(DrawTarget) { DrawTarget = target; }
    ~DrawTargetScope() { DrawTarget = saved_; }
    DrawTargetScope(const DrawTargetScope&) = delete;
    DrawTargetScope& operator=(const DrawTargetScope&) = delete;

private:
    SurfaceView saved_;
};

}  // namespace quarn
