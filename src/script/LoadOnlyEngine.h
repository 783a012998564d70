#pragma once
// The smallest engine the loader needs: it builds nothing and plays no frame. --check uses it
// to load a script without a window or a sound card.
#include "script/EngineLink.h"

namespace quarn {

class LoadOnlyEngine final : public EngineLink {
public:
    bool Is2D() const override { return true; }
    uint32_t Time() const override { return 0; }
    void RunFrameLoop() override {}
    bool StopRequested() const override { return stop_; }
    void SetStopRequested(bool value) override { stop_ = value; }
    void PostQuit() override {}
    void SetCursorVisible(bool) override {}
    void SetShowFps(bool) override {}
    void SetWaitRetrace(bool) override {}
    void SetStatusText(const std::string&) override {}
    void ClearFpsArea() override {}
    void ShowStartupText() override {}
    void PrepareSection(TZQSection&) override {}
    std::string ReportCaption() const override { return "Quarn"; }
    std::string FailureText() override { return kUnknownFailure; }

private:
    bool stop_ = false;
};

class LoadOnlyEngineFactory final : public EngineFactory {
public:
    std::unique_ptr<EngineLink> Create(const EngineSettings&, FrameClient&, std::string&) override {
        return std::make_unique<LoadOnlyEngine>();
    }
};

}  // namespace quarn
