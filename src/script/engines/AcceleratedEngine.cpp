/*
 * Reports the accelerated engine's caption and failure text, and creates it with the client's
 * logic and render hooks wired in.
 */
#include "script/engines/AcceleratedEngine.h"

#include "run/CommandLine.h"
#include "platform/Cp1250.h"

namespace quarn {

std::string TZQAcceleratedEngine::ReportCaption() const { return Cp1250ToUtf8(engine_->Caption); }

std::string TZQAcceleratedEngine::FailureText() {
    // An engine that failed without a message reports kUnknownFailure.
    return engine_->ErrorText.empty() ? std::string(kUnknownFailure) : engine_->ErrorText;
}

std::unique_ptr<EngineLink> CreateAcceleratedEngine(const EngineSettings& settings, FrameClient& client,
                                           EngineRunOptions options, TSoundSystem* sound, std::string& error) {
    // Both hooks ignore their integer argument; the engine runs full screen unless the WINDOWED
    // switch is given.
    auto engine = std::make_unique<TZRengine>(
        nullptr, settings.Width, settings.Height, true, settings.Caption, [&client](int32_t) { client.LogicHook(); },
        [&client](int32_t) { client.RenderHook(); }, !HasSwitch("WINDOWED"), true, true, std::move(options), sound);
    // On failure the message is copied out before the engine is destroyed.
    if (!engine->Ok) {
        error = engine->ErrorText;
        return nullptr;
    }
    engine->SetRecording(settings.Capture);
    return std::make_unique<TZQAcceleratedEngine>(std::move(engine));
}

}  // namespace quarn
