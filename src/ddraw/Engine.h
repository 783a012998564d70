#pragma once
// The default 2D engine: one window and everything that draws in it, the turn of the loop (one
// event or one frame), the engine clock, the mouse record and the recorded frames.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ddraw/DDraw.h"
#include "ddraw/EngineState.h"
#include "ddraw/PressLatch.h"
#include "media/players/EngineAudio.h"
#include "platform/Events.h"
#include "platform/MessageScreen.h"
#include "platform/VTObject.h"
#include "run/FrameRate.h"
#include "run/FrameRecorder.h"
#include "run/PlayLoop.h"
#include "run/RunControl.h"

namespace quarn {

class Window;
class TDirectSound;
class TMixer;
class TSoundSystem;
class TVTAnimPlay;
class TVTSprites;
class TVTMap;
class TVTFont;

class TVTEngine : public TVTObject, private LoopTurn {
public:
    using FrameHandler = std::function<void(int32_t frameStep)>;

    // wnd: a window to draw into (used only when windowed; not owned), or null for the engine's own.
    // Caption is script data (Windows-1250). sound: the process's sound output, which outlives the
    // engine (null: no sound device). Check Ok/ErrorText afterwards.
    TVTEngine(Window* wnd, int32_t width, int32_t height, int32_t bitsPerPixel, std::string caption,
              FrameHandler onFrame, FrameHandler onFrameScript, bool fullscreen, bool pageFlip,
              std::string iconFile, EngineRunOptions options = {}, TSoundSystem* sound = nullptr);
    ~TVTEngine() override;
    TVTEngine(const TVTEngine&) = delete;
    TVTEngine& operator=(const TVTEngine&) = delete;

    // The loop: handles waiting events, otherwise builds a frame when one is due (RunPlayLoop).
    // Returns when the window was closed (Escape, close, the --frames limit: Terminated) or
    // StopRequested was set.
    void Run();
    // The messages still waiting for the window (the system's box could not show them), each shown
    // over the last picture until dismissed: for the window of a play that is over. During play the
    // loop's turns show them, instead of frames.
    void ShowWaitingMessages();
    // One frame: clock, mouse copy (a press since the last frame shows down), work buffer
    // selected, the callbacks, EndFrame.
    void DoFrame();
    // What the window procedure did with one event (mouse record, Escape, focus, minimise).
    void WindowProc(const Event& event);

    void SetCursorVisible(bool value);
    // A music player for a file (script text), listed in MusicPlayers; null without a sound
    // output. A file that cannot be played raises MusicError after its message.
    std::unique_ptr<TVTMP3> CreateMusic(const std::string& fileName, bool loop);
    // A video player on this engine's surface layer and clock, with its sound track on the mixer
    // when the engine found sound available.
    std::unique_ptr<TVTAnimPlay> MakeVideoPlayer();
    // Platform text straight onto the display target; -1 centres on that axis. Color is
    // 0x00RRGGBB, Text is script data (Windows-1250).
    void DrawText(int32_t x, int32_t y, uint32_t color, const std::string& text);

    // The name of recorded frame n: Caption, n in six digits, ".bmp" (UTF-8, for the file system).
    std::string ScreenshotFileName(int32_t n) const { return RunControl::FrameFileName(Caption, n); }
    // True when frames are recorded (the script's wish or --capture).
    bool IsRecording() const { return Recording || run_.ForceRecording(); }
    // True when the clock runs on the recording step: frames recorded or exported.
    bool InRecordingTime() const { return IsRecording() || run_.FixedStep(); }
    // Frames built by this engine since the process started (the --frames count).
    uint32_t ProcessFrames() const { return run_.ProcessFrames(); }
    Window* Wnd() const { return wnd_; }

    bool Terminated = false;
    bool StopRequested = false;
    std::string Caption;
    bool Windowed;
    bool PageFlip;

    std::unique_ptr<TVTDDraw> Draw;
    std::unique_ptr<TVTSprites> Sprites;
    std::unique_ptr<TVTMap> Map;
    // The bitmap font set, assigned by the script engine once it has made it.
    std::unique_ptr<TVTFont> Font;
    // The sound device and whether it started (waves get players only then).
    std::unique_ptr<TDirectSound> Sound;
    bool SoundAvailable = false;
    // The start-up video player.
    std::unique_ptr<TVTAnimPlay> Video;
    // The sound output, the wave players' refills and the music list (MusicPlayers).
    EngineAudio Audio;

    FrameHandler OnFrame;
    FrameHandler OnFrameScript;

    int32_t Time = 0;
    double ExactTime = 0;
    int32_t FrameStep = 0;
    uint32_t LastTick = 0;
    // Frames built in the last second of real time (SHOWFPS).
    uint32_t Fps = 0;
    bool ShowFps = false;
    int32_t FpsX = 0;
    int32_t FpsY = 0;
    bool CursorVisible = true;
    bool Recording = false;
    int32_t ScreenshotCount = 0;

private:
    // One turn of the loop.
    bool Over() const override { return Terminated || StopRequested; }
    void Chores() override;
    void Handle(const Event& event) override {
        if (!messages_.Take(event)) WindowProc(event);
    }
    bool Playing() const override;
    bool FixedStep() const override { return InRecordingTime(); }
    int Frame() override;
    // The turn of a frame while a message waits for the window: its box over the last picture.
    int ShowMessage();

    void OpenOwnWindow(int32_t width, int32_t height, const std::string& iconFile);
    void BuildParts(int32_t width, int32_t height, int32_t bitsPerPixel);
    void UpdateTiming();
    void EndFrame();
    void DrawFps(const std::string& text);

    RunControl run_;
    FrameRecorder recorder_{"[VT Engine]"};
    FrameRate rate_;
    // Presses that no frame has seen yet, shown in the next frame's copy of the mouse.
    PressLatch presses_;
    std::unique_ptr<Window> ownWindow_;
    Window* wnd_ = nullptr;
    MessageScreen messages_;
};

}  // namespace quarn
