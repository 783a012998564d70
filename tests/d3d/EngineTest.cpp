// The engine loop on a headless window and the recording fake device: the order of a frame, the
// InFrame guard, the recorded clock and frames read back before presenting, the pause, the lost
// device and its recovery, and the start-up frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "d3d/DeviceFixture.h"
#include "d3d/Engine.h"
#include "media/picture/Picture.h"
#include "platform/Window.h"
#include "support/Pictures.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using test::FakeDeviceLog;
using test::FakeOpener;
using test::FakeRenderDevice;

class EngineTest : public ::testing::Test {
protected:
    EngineTest() { SetHeadlessMode(true); }
    ~EngineTest() override { SetHeadlessMode(false); }

    // An engine of 8 x 8 whose callbacks note their calls in trace_; the render callback clears
    // to the colour of the frame's number and draws texture_ when there is one.
    std::unique_ptr<TZRengine> Make(bool fullScreen = true, EngineRunOptions options = {}, int w = 8, int h = 8) {
        auto engine = std::make_unique<TZRengine>(
            nullptr, w, h, true, "E", [this](int32_t) { trace_.push_back("update"); },
            [this](int32_t) { Render(); }, fullScreen, true, true, std::move(options), nullptr,
            FakeOpener(log_, &device_));
        engine_ = engine.get();
        return engine;
    }
    void Render() {
        trace_.push_back("render");
        ++rendered_;
        engine_->D3D->Clear(0x000010u * uint32_t(rendered_));
        if (texture_ && texture_->Texture) engine_->D3D->Device().Draw(*texture_->Texture, {0, 0, 1, 1}, {0, 0, 1, 1}, 255);
        if (onRender_) onRender_();
    }

    test::TempDir dir_;
    FakeDeviceLog log_;
    FakeRenderDevice* device_ = nullptr;
    TZRengine* engine_ = nullptr;
    std::vector<std::string> trace_;
    int rendered_ = 0;
    std::unique_ptr<TZRTexture> texture_;
    std::function<void()> onRender_;
};

TEST_F(EngineTest, RecordedFramesStepFortyMsAndAreReadBeforePresenting) {
    auto engine = Make();
    ASSERT_TRUE(engine->Ok) << engine->ErrorText;
    engine->SetRecording(true);
    for (int n = 1; n <= 3; ++n) {
        log_.Calls.clear();
        engine->BuildFrame();
        EXPECT_EQ(engine->Time, uint32_t(40 * n));
        EXPECT_EQ(engine->FrameStep, 40);
        EXPECT_EQ(log_.Calls, (std::vector<std::string>{"clear", "read", "present"}));
        // The present discards the target: the file still holds the frame as rendered.
        const Picture p = test::ReadFrame(test::FrameName("E", n));
        EXPECT_EQ(test::PixelAt(p, 7, 7), (test::Rgb{0, 0, uint8_t(0x10 * n)}));
    }
    EXPECT_EQ(trace_, (std::vector<std::string>{"update", "render", "update", "render", "update", "render"}));
    EXPECT_EQ(engine->ProcessFrames(), 3u);
    engine->SetRecording(false);
    engine->BuildFrame();
    EXPECT_FALSE(std::filesystem::exists(test::FrameName("E", 4)));
}

TEST_F(EngineTest, ForcedRecordingRecordsWhateverTheScriptAsks) {
    EngineRunOptions options;
    options.ForceRecording = true;
    auto engine = Make(true, std::move(options));
    engine->BuildFrame();
    EXPECT_TRUE(std::filesystem::exists(test::FrameName("E", 1)));
    EXPECT_EQ(engine->Time, 40u);
}

TEST_F(EngineTest, FrameThatCannotBeReadBackIsAFailure) {
    auto engine = Make();
    engine->SetRecording(true);
    log_.RefuseReadFrame = true;
    EXPECT_THROW(engine->BuildFrame(), std::runtime_error);
    EXPECT_FALSE(engine->InFrame);
}

TEST_F(EngineTest, RenderCallbackCannotEnterAnotherFrame) {
    auto engine = Make();
    onRender_ = [&] { engine->BuildFrame(); };
    engine->BuildFrame();
    EXPECT_EQ(trace_, (std::vector<std::string>{"update", "render"}));
    EXPECT_FALSE(engine->InFrame);
    onRender_ = [] { throw std::runtime_error("script fault"); };
    EXPECT_THROW(engine->BuildFrame(), std::runtime_error);
    EXPECT_FALSE(engine->InFrame);
}

TEST_F(EngineTest, LostDevicePausesUntilItRecoversWithItsTexturesAndState) {
    auto engine = Make();
    std::string error;
    texture_ = engine->D3D->CreateTexture(1, 1, {0xFFFF0000u}, error);
    ASSERT_TRUE(texture_);
    engine->SetRecording(true);
    log_.LoseOnNextPresent = true;
    engine->BuildFrame();
    EXPECT_TRUE(engine->DeviceLost);
    // Still lost twice: neither callbacks nor clock nor count move.
    log_.RecoverFailures = 2;
    trace_.clear();
    log_.Calls.clear();
    engine->BuildFrame();
    engine->BuildFrame();
    EXPECT_TRUE(engine->DeviceLost);
    EXPECT_TRUE(trace_.empty());
    EXPECT_EQ(engine->Time, 40u);
    EXPECT_EQ(engine->ProcessFrames(), 1u);
    EXPECT_EQ(log_.Calls, (std::vector<std::string>{"recover", "recover"}));
    // Recovered: the texture is made again and the fixed state applied again.
    log_.Calls.clear();
    engine->BuildFrame();
    EXPECT_FALSE(engine->DeviceLost);
    EXPECT_EQ(log_.Calls, (std::vector<std::string>{"recover", "texture 1x1"}));
    EXPECT_EQ(engine->D3D->State().Applied, 2);
    // Drawing goes on with the new texture, not the dead one.
    log_.Draws.clear();
    engine->BuildFrame();
    ASSERT_EQ(log_.Draws.size(), 1u);
    EXPECT_FALSE(log_.Draws[0].DeadTexture);
    EXPECT_EQ(device_->Pixel(0, 0), 0xFF123456u);  // presented (discarded) after being drawn
    EXPECT_EQ(test::PixelAt(test::ReadFrame(test::FrameName("E", 2)), 0, 0), (test::Rgb{255, 0, 0}));
    EXPECT_EQ(engine->Time, 80u);
}

TEST_F(EngineTest, PausesWhileMinimisedAndWhileInactiveInFullscreen) {
    struct Case {
        bool fullScreen;
        EventType away, back;
        bool pauses;
    };
    const Case cases[] = {
        {true, EventType::Minimized, EventType::Restored, true},
        {false, EventType::Minimized, EventType::Restored, true},
        {true, EventType::FocusLost, EventType::FocusGained, true},
        {false, EventType::FocusLost, EventType::FocusGained, false},
    };
    for (const Case& c : cases) {
        trace_.clear();
        auto engine = Make(c.fullScreen);
        engine->SetRecording(true);
        Event e;
        e.Type = c.away;
        engine->WindowProc(e);
        engine->BuildFrame();
        EXPECT_EQ(trace_.size(), c.pauses ? 0u : 2u) << int(c.away) << c.fullScreen;
        e.Type = c.back;
        engine->WindowProc(e);
        engine->BuildFrame();
        EXPECT_EQ(engine->Time, c.pauses ? 40u : 80u);
    }
}

TEST_F(EngineTest, RunEndsOnEscapeCloseAndTheFrameLimit) {
    for (const EventType type : {EventType::KeyEscape, EventType::Close}) {
        auto engine = Make();
        Event e;
        e.Type = type;
        engine->Wnd()->PushEvent(e);
        engine->Run();
        EXPECT_TRUE(engine->Terminated);
        EXPECT_EQ(engine->ProcessFrames(), 0u);
    }
    EngineRunOptions options;
    options.FrameLimit = 5;
    options.ForceRecording = true;
    auto engine = Make(true, std::move(options));
    engine->Run();
    EXPECT_TRUE(engine->Terminated);
    EXPECT_EQ(engine->ProcessFrames(), 5u);
    EXPECT_EQ(engine->Time, 200u);
    // A stop request ends the loop too, and leaves the engine ready to run again.
    auto stopping = Make();
    onRender_ = [&] { stopping->StopRequested = true; };
    stopping->Run();
    EXPECT_FALSE(stopping->Terminated);
    EXPECT_EQ(stopping->ProcessFrames(), 1u);
}

TEST_F(EngineTest, LoadingFrameIsShownButNeitherCountedNorRecorded) {
    auto engine = Make(true, {}, 120, 40);
    engine->SetRecording(true);
    log_.PresentDiscards = false;
    engine->ShowLoadingFrame();
    EXPECT_EQ(log_.Calls.back(), "present");
    EXPECT_EQ(log_.Clears, std::vector<uint32_t>{0xFF000000u});
    EXPECT_EQ(engine->ProcessFrames(), 0u);
    EXPECT_EQ(engine->Time, 0u);
    EXPECT_FALSE(std::filesystem::exists(test::FrameName("E", 1)));
    // White text at the top left within the 16-pixel cell; nothing below it.
    int lit = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            const uint32_t p = device_->Pixel(x, y);
            if (p == 0xFF000000u) continue;
            EXPECT_LT(y, 16);
            EXPECT_EQ(p & 0xFF, (p >> 8) & 0xFF);  // grey levels of white over black
            ++lit;
        }
    EXPECT_GT(lit, 20);
}

TEST_F(EngineTest, SizeWithoutPixelsIsRefusedBeforeAnyWindow) {
    auto engine = Make(true, {}, 0, 480);
    EXPECT_FALSE(engine->Ok);
    EXPECT_EQ(engine->ErrorText.rfind("D3D device create error. (", 0), 0u);
    EXPECT_EQ(engine->Wnd(), nullptr);
    EXPECT_EQ(device_, nullptr);
    engine->Run();  // returns at once
    EXPECT_EQ(engine->ProcessFrames(), 0u);
}

}  // namespace
}  // namespace quarn
