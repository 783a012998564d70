#include "script/engines/Engine2D.h"

#include <cstdio>

#include "ddraw/DDraw.h"
#include "ddraw/EngineState.h"
#include "ddraw/Font.h"
#include "ddraw/Map.h"
#include "ddraw/Sprite.h"
#include "media/players/AnimPlay.h"
#include "run/CommandLine.h"
#include "platform/ProcessExit.h"
#include "platform/Window.h"
#include "script/engines/AcceleratedEngine.h"
#include "sound/DirectSound.h"
#include "platform/Cp1250.h"

namespace quarn {

void TZQEngine2D::PostQuit() {
    // Like the platform's quit message: the loop ends after this frame.
    engine_->Terminated = true;
}

void TZQEngine2D::SetWaitRetrace(bool on) { engine_->Draw->SetWaitRetrace(on); }

void TZQEngine2D::SetStatusText(const std::string& text) { StatusText = text; }

void TZQEngine2D::ClearFpsArea() {
    // The frame-rate line is drawn over the picture every frame; its area is erased first.
    if (engine_->ShowFps) RestoreBackground(0, 0, 60, 12);
}

void TZQEngine2D::RestoreBackground(int32_t x, int32_t y, int32_t width, int32_t height) {
    engine_->Draw->RestoreBackground(x, y, width, height);
}

void TZQEngine2D::ShowStartupText() {
    TVTDDraw& draw = *engine_->Draw;
    draw.FontSize = 12;
    draw.FontStyle = FontStyleBold;
    engine_->SetCursorVisible(false);
    engine_->DrawText(-1, -1, 0xFFFFFF, "Loading...");
    if (engine_->PageFlip) draw.Flip();
}

void TZQEngine2D::PrepareSection(TZQSection& section) {
    // The button list is made with the surface layer, mode 0 and the font set; the sound device
    // joins it when the engine has one.
    section.Buttons =
        std::make_unique<TZQButtonList2D>(engine_->Draw.get(), engine_->Sound.get(), engine_->Font.get());
}

std::string TZQEngine2D::ReportCaption() const { return Cp1250ToUtf8(engine_->Caption); }

std::string TZQEngine2D::FailureText() {
    // The first failing part, in the order the engine built them; the sound device only when it
    // had started and has been lost since.
    const TVTEngine& e = *engine_;
    std::string text = kUnknownFailure;
    std::string part;
    if (e.Draw && !e.Draw->GetError(part))
        text = part;
    else if (e.Sprites && !e.Sprites->GetError(part))
        text = part;
    else if (e.SoundAvailable && e.Sound && !e.Sound->Initialized)
        text = e.Sound->ErrorText;
    else if (e.Video && !e.Video->GetError(part))
        text = part;
    else if (e.Map && !e.Map->GetError(part))
        text = part;
    engine_->ErrorText = text;
    return text;
}

}  // namespace quarn
