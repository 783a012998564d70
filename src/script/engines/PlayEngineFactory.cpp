/*
 * Creates the single engine the script's engine line asks for. The first call makes the process's
 * sound system, which the factory keeps and lends to the engine as a raw pointer, so the factory
 * must outlive the engine. The run options are moved into the engine, on either path.
 */
#include "script/engines/PlayEngineFactory.h"

#include <cstdio>

#include "ddraw/Engine.h"
#include "ddraw/Font.h"
#include "platform/ProcessExit.h"
#include "platform/Window.h"
#include "run/CommandLine.h"
#include "script/engines/AcceleratedEngine.h"
#include "script/engines/Engine2D.h"

namespace quarn {

PlayEngineFactory::PlayEngineFactory(EngineRunOptions options) : options_(std::move(options)) {}

PlayEngineFactory::~PlayEngineFactory() = default;

std::unique_ptr<EngineLink> PlayEngineFactory::Create(const EngineSettings& settings, FrameClient& client,
                                                    std::string& error) {
    // Made on the first call only; later calls reuse the same sound system.
    if (!sound_) {
        try {
            sound_ = std::make_unique<TSoundSystem>(
                TSoundOptions{HeadlessMode(), options_.Mute, options_.AudioOut, options_.ExportSound});
        } catch (const SoundOutputError& e) {
            // A bad --audio-out is a fault of the command line, found before the first frame.
            std::fprintf(stderr, "quarn: --audio-out: %s\n", e.what());
            // Exits with status 2 after the message has been written to the standard error stream.
            throw ProcessExit(2, e.what());
        }
    }
    // The engine line's word chooses the engine; one engine is made per process.
    if (settings.UseDirect3D) return CreateAcceleratedEngine(settings, client, std::move(options_), sound_.get(), error);
    // The logic hook does nothing; all per-frame work goes through the client's frame hook.
    auto engine = std::make_unique<TVTEngine>(
        nullptr, settings.Width, settings.Height, 16, settings.Caption, [](int32_t) {},
        [&client](int32_t) { client.FrameHook(); }, !HasSwitch("WINDOWED"), settings.PageFlip, std::string(),
        std::move(options_), sound_.get());
    if (!engine->Ok) {
        error = engine->ErrorText;
        return nullptr;
    }
    engine->Recording = settings.Capture;
    // The font set is loaded only once the engine started, from the engine line's font package.
    engine->Font = TVTFont::CreateFontSet(engine->Draw.get(), settings.FontPackage);
    return std::make_unique<TZQEngine2D>(std::move(engine));
}

}  // namespace quarn
