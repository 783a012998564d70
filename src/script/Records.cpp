/*
 * Constructs and destroys section records, freeing controls before the 3D scene.
 */
#include "script/Records.h"

#include "soft3d/Scene.h"

namespace quarn {

TZQSection::TZQSection() = default;

TZQSection::~TZQSection() {
    while (!Controls.empty()) Controls.pop_back();
    Scene.reset();
}

}  // namespace quarn
