#pragma once
// The script engine's side of the accelerated engine: creating it for the script's engine line
// and answering the interpreter's requests through it. There are no buttons, fonts, frame-rate
// line or retrace switch under this engine: those requests do nothing.
#include <memory>
#include <string>

#include "d3d/Engine.h"
#include "script/EngineLink.h"

namespace quarn {

class TSoundSystem;

class TZQAcceleratedEngine final : public EngineLink {
public:
    explicit TZQAcceleratedEngine(std::unique_ptr<TZRengine> engine) : engine_(std::move(engine)) {}

    TZRengine& Accelerated() const { return *engine_; }

    bool Is2D() const override { return false; }
    TZRengine* AsAccelerated() const override { return engine_.get(); }
    uint32_t Time() const override { return engine_->Time; }
    void RunFrameLoop() override { engine_->Run(); }
    bool StopRequested() const override { return engine_->StopRequested; }
    void SetStopRequested(bool value) override { engine_->StopRequested = value; }
    void PostQuit() override { engine_->Terminated = true; }
    void SetCursorVisible(bool visible) override { engine_->SetCursorVisible(visible); }
    void SetShowFps(bool) override {}
    void SetWaitRetrace(bool) override {}
    void SetStatusText(const std::string&) override {}
    void ClearFpsArea() override {}
    void RestoreBackground(int32_t, int32_t, int32_t, int32_t) override {}
    void ShowStartupText() override { engine_->ShowLoadingFrame(); }
    void PrepareSection(TZQSection&) override {}
    std::unique_ptr<TVTMP3> CreateMusic(const std::string& fileName, bool loop) override {
        return engine_->CreateMusic(fileName, loop);
    }
    void ShowWaitingMessages() override { engine_->ShowWaitingMessages(); }
    std::string ReportCaption() const override;
    std::string FailureText() override;

private:
    std::unique_ptr<TZRengine> engine_;
};

// Makes the accelerated engine for the script's engine line, on the process's sound output.
// Null with error set when it cannot start.
std::unique_ptr<EngineLink> CreateAcceleratedEngine(const EngineSettings& settings, FrameClient& client,
                                           EngineRunOptions options, TSoundSystem* sound, std::string& error);

}  // namespace quarn
