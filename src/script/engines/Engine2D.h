/*
 * Two adapters to the interpreter's interfaces: TZQButtonList2D puts a TVTButtonList behind
 * TZQButtons, and TZQEngine2D owns a TVTEngine and answers each EngineLink request through it.
 * Simple requests forward inline; the rest, such as building a section's buttons or picking the
 * failure text, live in the source file.
 */
#pragma once
// The script engine's side of the default 2D engine: creating it for the script's engine line
// (or as the default engine) and answering the interpreter's requests through it.
#include <memory>
#include <string>

#include "ddraw/Button.h"
#include "ddraw/Engine.h"
#include "script/EngineLink.h"
#include "script/Records.h"
#include "sound/SoundSystem.h"

namespace quarn {

// A section's buttons under the 2D engine.
class TZQButtonList2D final : public TZQButtons {
public:
    // The list is made in mode 0 with the engine's surface layer, sound device and font set.
    TZQButtonList2D(TVTDDraw* draw, TDirectSound* sound, TVTFont* font) : List(draw, 0, sound, font) {}
    // Each update passes false to the list's Update.
    void Update() override { List.Update(false); }
    void Draw() override { List.DrawButtons(); }
    TVTButtonList List;
};

class TZQEngine2D final : public EngineLink {
public:
    explicit TZQEngine2D(std::unique_ptr<TVTEngine> engine) : engine_(std::move(engine)) {}

    TVTEngine& Engine2D() const { return *engine_; }

    bool Is2D() const override { return true; }
    // A non-owning pointer: the engine stays owned by this link, and callers such as the sound
    // control use it to reach the sound device.
    TVTEngine* As2D() const override { return engine_.get(); }
    // The engine's time is cast to the interface's 32-bit unsigned type.
    uint32_t Time() const override { return static_cast<uint32_t>(engine_->Time); }
    void RunFrameLoop() override { engine_->Run(); }
    bool StopRequested() const override { return engine_->StopRequested; }
    void SetStopRequested(bool value) override { engine_->StopRequested = value; }
    void PostQuit() override;
    void SetCursorVisible(bool visible) override { engine_->SetCursorVisible(visible); }
    // ClearFpsArea reads this same flag to decide whether to erase the frame-rate area.
    void SetShowFps(bool show) override { engine_->ShowFps = show; }
    void SetWaitRetrace(bool on) override;
    void SetStatusText(const std::string& text) override;
    void ClearFpsArea() override;
    void RestoreBackground(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void ShowStartupText() override;
    void PrepareSection(TZQSection& section) override;
    std::unique_ptr<TVTMP3> CreateMusic(const std::string& fileName, bool loop) override {
        return engine_->CreateMusic(fileName, loop);
    }
    void ShowWaitingMessages() override { engine_->ShowWaitingMessages(); }
    std::string ReportCaption() const override;
    std::string FailureText() override;

private:
    // Destroying the link destroys the engine and everything it built.
    std::unique_ptr<TVTEngine> engine_;
};

}  // namespace quarn
