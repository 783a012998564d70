#include "script/Engine2D.h"

#include <cstdio>

#include "ddraw/DDraw.h"
#include "ddraw/EngineState.h"
#include "ddraw/Font.h"
#include "ddraw/Map.h"
#include "ddraw/Sprite.h"
#include "media/AnimPlay.h"
#include "platform/CommandLine.h"
#include "platform/ProcessExit.h"
#include "platform/Window.h"
#include "script/Engine3D.h"
#include "sound/DirectSound.h"
#include "platform/Text.h"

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

EngineFactory2D::EngineFactory2D(EngineRunOptions options) : options_(std::move(options)) {}

EngineFactory2D::~EngineFactory2D() = default;

std::unique_ptr<EngineLink> EngineFactory2D::Create(const EngineSettings& settings, FrameClient& client,
                                                    std::string& error) {
    if (!sound_) {
        try {
            sound_ = std::make_unique<TSoundSystem>(
                TSoundOptions{HeadlessMode(), options_.Mute, options_.AudioOut, options_.ExportSound});
        } catch (const SoundOutputError& e) {
            // A bad --audio-out is a fault of the command line, found before the first frame.
            std::fprintf(stderr, "quarn: --audio-out: %s\n", e.what());
            throw ProcessExit(2, e.what());
        }
    }
    // The engine line's word chooses the engine; one engine is made per process.
    if (settings.UseDirect3D) return CreateEngine3D(settings, client, std::move(options_), sound_.get(), error);
    auto engine = std::make_unique<TVTEngine>(
        nullptr, settings.Width, settings.Height, 16, settings.Caption, [](int32_t) {},
        [&client](int32_t) { client.FrameHook(); }, !HasSwitch("WINDOWED"), settings.PageFlip, std::string(),
        std::move(options_), sound_.get());
    if (!engine->Ok) {
        error = engine->ErrorText;
        return nullptr;
    }
    engine->Recording = settings.Capture;
    engine->Font = TVTFont::CreateFontSet(engine->Draw.get(), settings.FontPackage);
    return std::make_unique<TZQEngine2D>(std::move(engine));
}

}  // namespace quarn
