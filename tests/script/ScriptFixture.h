#pragma once
// Test doubles for the script engine: a message recorder and an engine whose clock advances by
// hand. Tests work in a temporary folder (support/TempDir.h) for their script files.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "media/players/Music.h"
#include "script/EngineLink.h"
#include "script/Messages.h"
#include "script/Quarn.h"
#include "support/TempDir.h"

namespace quarn::test {

class RecordingMessages final : public MessageSink {
public:
    void Show(const std::string& caption, const std::string& text) override { Shown.emplace_back(caption, text); }
    std::vector<std::pair<std::string, std::string>> Shown;
};

// No window: time moves only when a test (or the loop's fixed step) moves it.
class TestEngine final : public EngineLink {
public:
    explicit TestEngine(FrameClient& client) : client_(client) {}

    bool Is2D() const override { return true; }
    uint32_t Time() const override { return Now; }
    // Frames at a fixed step until a stop or quit request, or MaxFrames.
    void RunFrameLoop() override {
        ++Loops;
        if (ThrowInLoop) throw std::runtime_error("disk full");
        for (int i = 0; i < MaxFrames && !StopFlag && !QuitPosted; ++i) {
            client_.FrameHook();
            Now += Step;
        }
    }
    bool StopRequested() const override { return StopFlag; }
    void SetStopRequested(bool value) override { StopFlag = value; }
    void PostQuit() override { QuitPosted = true; }
    void SetCursorVisible(bool visible) override { CursorVisible = visible; }
    void SetShowFps(bool show) override { ShowFps = show; }
    void SetWaitRetrace(bool on) override { WaitRetrace = on; }
    void SetStatusText(const std::string& text) override { StatusText = text; }
    void ClearFpsArea() override {}
    void RestoreBackground(int32_t, int32_t, int32_t, int32_t) override {}
    void ShowStartupText() override { ++StartupTexts; }
    void PrepareSection(TZQSection&) override {}
    std::unique_ptr<TVTMP3> CreateMusic(const std::string&, bool) override { return nullptr; }
    std::string ReportCaption() const override { return "Quarn"; }
    std::string FailureText() override { return kUnknownFailure; }

    uint32_t Now = 0;
    uint32_t Step = 33;
    int MaxFrames = 20;
    int Loops = 0;
    int StartupTexts = 0;
    bool ThrowInLoop = false;
    bool StopFlag = false;
    bool QuitPosted = false;
    bool CursorVisible = false;
    bool ShowFps = false;
    bool WaitRetrace = false;
    std::string StatusText;

private:
    FrameClient& client_;
};

class TestEngineFactory final : public EngineFactory {
public:
    std::unique_ptr<EngineLink> Create(const EngineSettings& settings, FrameClient& client, std::string& error) override {
        Settings.push_back(settings);
        if (!FailWith.empty()) {
            error = FailWith;
            return nullptr;
        }
        auto engine = std::make_unique<TestEngine>(client);
        engine->MaxFrames = MaxFrames;
        engine->ThrowInLoop = ThrowInLoop;
        Last = engine.get();
        return engine;
    }
    std::vector<EngineSettings> Settings;
    std::string FailWith;
    int MaxFrames = 20;
    bool ThrowInLoop = false;
    TestEngine* Last = nullptr;
};

// A script engine with the recorder and the hand-driven engine.
struct ScriptHarness {
    RecordingMessages Messages;
    TestEngineFactory Engines;
    TQuarn Quarn{Messages, Engines};

    TestEngine& Engine() { return *Engines.Last; }
    // The texts shown, in order.
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& [caption, text] : Messages.Shown) out.push_back(text);
        return out;
    }
};

}  // namespace quarn::test
