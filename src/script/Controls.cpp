#include "script/Controls.h"

#include "script/Messages.h"
#include "script/Params.h"
#include "script/Quarn.h"

// The controls (images, backgrounds, buttons, texts, animations, sounds, 3D objects) and the timed
// effects are built in their own pieces of work; until a kind exists, a script that creates it
// stops with a message naming the command, so nothing is silently left out.
namespace quarn {

std::unique_ptr<TZQControlObject> TZQControls::Create(const ControlSpec& spec) {
    throw LineError("Control kind not available yet: " + std::string(SpecCommand(spec)));
}

void TZQControls::Play(TZQEffect&) {}

void TZQControls::StepEffect(TZQEffect&) {}

bool TZQControls::BeforePosition(TZQEffect&, TZQKind, int32_t) { return false; }

void TZQControls::LoadBackground(TZQSection&, const std::string&, const std::string&) {}

void TZQControls::Clear(TZQSection&, uint32_t) {}

bool TZQControls::HasAnimatedImage(const TZQSection&) const { return false; }

bool TZQControls::ButtonStatesChanged(TZQSection&) { return false; }

void TZQControls::ErasePass() {}

void TZQControls::DrawPass() {}

}  // namespace quarn
