#pragma once
// The accelerated engine: its window and device, the turn of the loop (one event, or one frame:
// the logic callback, then the render callback inside the frame), the engine clock,
// the pause while minimised or inactive, the recovery of a lost device, the recorded frames and
// the music players.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "d3d/D3D.h"
#include "d3d/ZRObject.h"
#include "media/players/EngineAudio.h"
#include "platform/Events.h"
#include "platform/MessageScreen.h"
#include "run/FrameRate.h"
#include "run/FrameRecorder.h"
#include "run/PlayLoop.h"
#include "run/RunControl.h"

namespace quarn {

class Window;
class TSoundSystem;

class TZRengine final : public TZRobject, private LoopTurn {
public:
    using FrameHandler = std::function<void(int32_t frameStep)>;

    // parentWnd: a window to draw into (used only when windowed; not owned), or null for the
    // engine's own. Caption is script data (Windows-1250). sound: the process's sound output,
    // which outlives the engine (null: no music). openDevice: how the device is made (the
    // window's own drawing device when empty). Check Ok/ErrorText afterwards.
    TZRengine(Window* parentWnd, int32_t width, int32_t height, bool color32, std::string caption,
              FrameHandler onUpdate, FrameHandler onRender, bool fullScreen, bool hardwareVertexProcessing,
              bool depthBuffer, EngineRunOptions options = {}, TSoundSystem* sound = nullptr,
              TZRD3D::DeviceOpener openDevice = {});
    ~TZRengine() override;
    TZRengine(const TZRengine&) = delete;
    TZRengine& operator=(const TZRengine&) = delete;

    // The loop: handles waiting events, otherwise builds a frame when one is due (RunPlayLoop).
    // Returns when the window was closed (Escape, close, the --frames limit: Terminated) or
    // StopRequested was set.
    void Run();
    // The messages still waiting for the window (the system's box could not show them), each shown
    // over the last frame until dismissed: for the window of a play that is over. During play the
    // loop's turns show them, instead of frames.
    void ShowWaitingMessages();
    // One frame: nothing while inactive or inside a frame; a recovery attempt while the device is
    // lost; otherwise clock, OnUpdate, OnRender inside the frame, the recorded copy, Present (of a
    // played frame only when it draws something else than the last one presented).
    void BuildFrame();
    // What the window procedure does with one event.
    void WindowProc(const Event& event);

    void SetCursorVisible(bool value);
    void SetRecording(bool value);
    // True when frames are recorded (the script's wish or --capture).
    bool IsRecording() const { return Recording || run_.ForceRecording(); }
    // The clock runs on the fixed step while frames are saved or exported.
    bool InRecordingTime() const { return IsRecording() || run_.FixedStep(); }
    // A music player for a file (script text), listed in MusicPlayers; null without a sound
    // output. A file that cannot be played raises MusicError after its message.
    std::unique_ptr<TVTMP3> CreateMusic(const std::string& fileName, bool loop);
    // The start-up frame: black with "Loading..." in white at the top left, presented at once,
    // neither recorded nor counted.
    void ShowLoadingFrame();

    // Frames built since the process started (the --frames count).
    uint32_t ProcessFrames() const { return run_.ProcessFrames(); }
    Window* Wnd() const { return wnd_; }

    std::string Caption;
    bool Windowed;
    std::unique_ptr<TZRD3D> D3D;
    FrameHandler OnUpdate;
    FrameHandler OnRender;
    int32_t FrameStep = 0;
    uint32_t LastTime = 0;
    uint32_t Time = 0;
    bool CursorVisible = true;
    bool Recording = false;
    int32_t ScreenshotCount = 0;
    bool InFrame = false;
    bool DeviceLost = false;
    bool Terminated = false;
    bool StopRequested = false;
    // Frames are built only while true: false while minimised, or inactive in fullscreen.
    bool Active = true;
    // The sound output and the music list (MusicPlayers).
    EngineAudio Audio;

private:
    // One turn of the loop.
    bool Over() const override { return Terminated || StopRequested; }
    void Chores() override;
    void Handle(const Event& event) override {
        if (!messages_.Take(event)) WindowProc(event);
    }
    bool Playing() const override { return Active; }
    bool FixedStep() const override { return InRecordingTime(); }
    int Frame() override;
    // The turn of a frame while a message waits for the window: its box over the last frame.
    int ShowMessage();
    // The target as drawn, in pixels; an empty view with error set when it cannot be read.
    SurfaceView ReadPicture(std::vector<uint32_t>& pixels, std::string& error) const;
    // Shows a picture of the target's size (Xrgb8888) through the device.
    void ShowPicture(const SurfaceView& picture);

    void UpdateTiming();
    void HandleLostDevice();
    void SaveScreenshot();

    RunControl run_;
    FrameRecorder recorder_{"[ZR Engine]"};
    FrameRate rate_;
    std::unique_ptr<Window> ownWindow_;
    Window* wnd_ = nullptr;
    MessageScreen messages_;
};

}  // namespace quarn
