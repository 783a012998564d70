#include "ddraw/DrawTarget.h"

namespace quarn {

SurfaceView DrawTarget;

}  // namespace quarn
