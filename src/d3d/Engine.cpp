#include "d3d/Engine.h"

#include <stdexcept>
#include <vector>

#include "platform/Clock.h"
#include "platform/MainThreadQueue.h"
#include "platform/MessageDesk.h"
#include "platform/Cp1250.h"
#include "platform/Window.h"
#include "run/InFrameScope.h"

namespace quarn {

TZRengine::TZRengine(Window* parentWnd, int32_t width, int32_t height, bool color32, std::string caption,
                     FrameHandler onUpdate, FrameHandler onRender, bool fullScreen, bool hardwareVertexProcessing,
                     bool depthBuffer, EngineRunOptions options, TSoundSystem* sound, TZRD3D::DeviceOpener openDevice)
    : Caption(std::move(caption)),
      Windowed(!fullScreen),
      OnUpdate(std::move(onUpdate)),
      OnRender(std::move(onRender)),
      LastTime(TickMs()),
      Audio(sound),
      run_(std::move(options), RecordingStep::Accelerated()),
      messages_(MessageDesk::Process().Waiting()) {
    // A size no device can draw is refused before a window of that size is asked for.
    std::string problem = TZRD3D::SizeProblem(width, height);
    if (problem.empty() && (parentWnd == nullptr || !Windowed)) {
        WindowSpec spec;
        spec.Width = width;
        spec.Height = height;
        spec.Caption = Cp1250ToUtf8(Caption);
        spec.Fullscreen = fullScreen;
        spec.Scale = run_.WindowScale();
        ownWindow_ = OpenWindow(spec, problem);
    }
    wnd_ = ownWindow_ ? ownWindow_.get() : parentWnd;
    if (!problem.empty() || !wnd_) {
        SetError("D3D device create error. (" + problem + ")");
        return;
    }
    if (!openDevice)
        openDevice = [this](int, int, std::string& error) { return wnd_->OpenRenderDevice(error); };
    D3D = std::make_unique<TZRD3D>(openDevice, width, height, color32, fullScreen, hardwareVertexProcessing,
                                   depthBuffer);
    if (!D3D->Ok) SetError(D3D->ErrorText);
}

TZRengine::~TZRengine() {
    // The device and every texture go before the window they draw in.
    D3D.reset();
    ownWindow_.reset();
}

void TZRengine::Run() {
    if (!Ok) return;
    RunPlayLoop(*this, *wnd_, run_);
    if (run_.LimitReached()) Terminated = true;
}

void TZRengine::Chores() {
    MainThreadQueue::Instance().Drain();
    if (!InRecordingTime()) Audio.Pump(TickMs());
}

int TZRengine::Frame() {
    if (messages_.Showing()) return ShowMessage();
    const bool lost = DeviceLost;
    BuildFrame();
    // A lost device is asked again a little later, not in a busy loop.
    constexpr int kLostDeviceRetryMs = 10;
    return lost && DeviceLost ? kLostDeviceRetryMs : 0;
}

void TZRengine::WindowProc(const Event& event) {
    // The mouse is nothing of this engine's; the musics' ends come through their list.
    if (SteerPlay(event, wnd_->Fullscreen(), Active)) Terminated = true;
    // A reset device has lost its picture, so the next frame is presented whatever it draws.
    if (event.Type == EventType::DeviceReset) D3D->Device().ForgetShown();
}

void TZRengine::BuildFrame() {
    if (!Active || InFrame) return;
    if (DeviceLost) return HandleLostDevice();
    UpdateTiming();
    run_.CountFrame();
    if (InRecordingTime()) Audio.StepRecorded(run_.Step().SampleFrames);
    if (OnUpdate) OnUpdate(FrameStep);
    {
        InFrameScope inFrame(InFrame);
        if (OnRender) OnRender(FrameStep);
    }
    // The frame is read back before it is presented, in a window as in fullscreen.
    const bool recorded = InRecordingTime();
    if (recorded) SaveScreenshot();
    DrawListDevice& device = D3D->Device();
    device.SetSkipUnchanged(!recorded && run_.SkipsUnchangedFrames());
    const uint32_t presents = device.Presents();
    if (device.Present() == PresentResult::Lost) DeviceLost = true;
    rate_.Count(TickMs(), device.Presents() != presents);
}

void TZRengine::UpdateTiming() {
    if (InRecordingTime()) {
        // A fixed step, so recorded frames form an exact 25 frames per second.
        LastTime = Time;
        FrameStep = run_.Step().WholeMs;
        Time += uint32_t(FrameStep);
        return;
    }
    const uint32_t now = TickMs();
    FrameStep = int32_t(now - LastTime);
    Time += now - LastTime;
    LastTime = now;
}

void TZRengine::HandleLostDevice() {
    if (!D3D->Device().Recover()) return;  // still lost: the next pass tries again
    std::string error;
    if (!D3D->RestoreDevice(error)) throw std::runtime_error("[ZR Engine] The device cannot be restored: " + error);
    DeviceLost = false;
}

void TZRengine::SaveScreenshot() {
    // The frame as rendered, for the numbered file and the export alike.
    const bool toFile = IsRecording();
    const std::string name = toFile ? RunControl::FrameFileName(Caption, ScreenshotCount + 1) : "the export";
    std::vector<uint32_t> pixels;
    std::string error;
    const SurfaceView picture = ReadPicture(pixels, error);
    if (!picture.Pixels) throw std::runtime_error("[ZR Engine] The frame cannot be read for " + name + ": " + error);
    recorder_.Record(run_, picture, Caption, toFile, ScreenshotCount);
}

SurfaceView TZRengine::ReadPicture(std::vector<uint32_t>& pixels, std::string& error) const {
    if (!D3D->Device().ReadFrame(pixels, error)) return {};
    const int width = D3D->Width, height = D3D->Height;
    if (pixels.size() != size_t(width) * height) {
        error = "it has the wrong size";
        return {};
    }
    return {width, height, width * 4, reinterpret_cast<uint8_t*>(pixels.data()), PixelFormat::Xrgb8888()};
}

int TZRengine::ShowMessage() {
    // The target keeps the frame presented last.
    std::vector<uint32_t> pixels;
    std::string error;
    messages_.Present(*wnd_, [&] { return ReadPicture(pixels, error); }, [this](const SurfaceView& box) { ShowPicture(box); });
    return kMessageTurnMs;
}

void TZRengine::ShowWaitingMessages() {
    if (!Ok || !wnd_) return;
    std::vector<uint32_t> pixels;
    std::string error;
    ShowWaitingMessagesIn(*wnd_, messages_, [&] { return ReadPicture(pixels, error); },
                          [this](const SurfaceView& box) { ShowPicture(box); });
}

void TZRengine::ShowPicture(const SurfaceView& picture) {
    // As a texture over the whole target, so that the device's frame stays what the window shows.
    std::vector<uint32_t> pixels;
    pixels.reserve(size_t(picture.Width) * picture.Height);
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x) pixels.push_back(picture.Get(x, y) | 0xFF000000u);
    DrawListDevice& device = D3D->Device();
    std::string error;
    const auto texture = device.CreateTexture(picture.Width, picture.Height, pixels.data(), error);
    if (!texture) return DebugOutput("[ZR Engine] The message box cannot be shown: " + error);
    const RenderRect whole{0, 0, picture.Width, picture.Height};
    device.Clear(0xFF000000u);
    device.Draw(*texture, whole, whole, 255);
    if (device.Present() == PresentResult::Lost) DeviceLost = true;
    // The next frame is presented whatever it draws: the window shows the box until then.
    device.ForgetShown();
}

void TZRengine::SetCursorVisible(bool value) {
    CursorVisible = value;
    if (wnd_) wnd_->SetCursorVisible(value);
}

void TZRengine::SetRecording(bool value) { Recording = value; }

std::unique_ptr<TVTMP3> TZRengine::CreateMusic(const std::string& fileName, bool loop) {
    return Audio.CreateMusic(fileName, loop);
}

void TZRengine::ShowLoadingFrame() {
    if (!Ok) return;
    D3D->Clear(0xFF000000u);
    D3D->DrawText(0, 0, "Loading...", 0xFFFFFFFFu);
    if (D3D->Device().Present() == PresentResult::Lost) DeviceLost = true;
}

}  // namespace quarn
