#include "script/engines/AcceleratedEngine.h"

#include <vector>

#include "platform/MessageDesk.h"
#include "platform/MessageScreen.h"
#include "run/CommandLine.h"
#include "platform/Cp1250.h"

namespace quarn {

void TZQAcceleratedEngine::ShowWaitingMessages() {
    Window* window = engine_->Wnd();
    if (!window || !engine_->D3D) return;
    std::vector<uint32_t> frame;
    ShowWaitingMessagesIn(*window, MessageDesk::Process().Waiting(), [&] {
        // The target keeps the frame presented last. Presenting it once more leaves the window
        // drawing on itself again, so that the window's own Present shows the box.
        RenderDevice& device = engine_->D3D->Device();
        std::string error;
        const bool read = device.ReadFrame(frame, error);
        device.Present();
        if (!read) return SurfaceView{};
        const int width = engine_->D3D->Width, height = engine_->D3D->Height;
        return SurfaceView{width, height, width * 4, reinterpret_cast<uint8_t*>(frame.data()), PixelFormat::Xrgb8888()};
    });
}

std::string TZQAcceleratedEngine::ReportCaption() const { return Cp1250ToUtf8(engine_->Caption); }

std::string TZQAcceleratedEngine::FailureText() {
    return engine_->ErrorText.empty() ? std::string(kUnknownFailure) : engine_->ErrorText;
}

std::unique_ptr<EngineLink> CreateAcceleratedEngine(const EngineSettings& settings, FrameClient& client,
                                           EngineRunOptions options, TSoundSystem* sound, std::string& error) {
    auto engine = std::make_unique<TZRengine>(
        nullptr, settings.Width, settings.Height, true, settings.Caption, [&client](int32_t) { client.LogicHook(); },
        [&client](int32_t) { client.RenderHook(); }, !HasSwitch("WINDOWED"), true, true, std::move(options), sound);
    if (!engine->Ok) {
        error = engine->ErrorText;
        return nullptr;
    }
    engine->SetRecording(settings.Capture);
    return std::make_unique<TZQAcceleratedEngine>(std::move(engine));
}

}  // namespace quarn
