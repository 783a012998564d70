/*
 * Runs the 2D engine: the constructor picks a window, then builds the drawing layer, sprites, map,
 * sound and video in that order, stopping at the first part that reports an error. Run hands the
 * engine to RunPlayLoop as its LoopTurn. While a message waits, a frame turn shows the message box
 * instead of a frame. Otherwise DoFrame advances the clock, copies the mouse, points DrawTarget at
 * the work buffer, calls OnFrame and then OnFrameScript, and EndFrame presents the frame. The
 * clock follows the real tick count, or fixed steps from run_ while recording.
 */
#include "ddraw/Engine.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "ddraw/Font.h"
#include "ddraw/Map.h"
#include "ddraw/Sprite.h"
#include "media/players/AnimPlay.h"
#include "sound/DirectSound.h"
#include "sound/SoundSystem.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/MainThreadQueue.h"
#include "platform/MessageDesk.h"
#include "platform/SystemFont.h"
#include "platform/Cp1250.h"
#include "platform/Window.h"
#include "run/InFrameScope.h"

namespace quarn {
namespace {

// Adding through unsigned makes overflow wrap instead of being undefined: INT32_MAX plus 1 gives
// INT32_MIN.
int32_t WrappingAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

}  // namespace

TVTEngine::TVTEngine(Window* wnd, int32_t width, int32_t height, int32_t bitsPerPixel, std::string caption,
                     FrameHandler onFrame, FrameHandler onFrameScript, bool fullscreen, bool pageFlip,
                     std::string iconFile, EngineRunOptions options, TSoundSystem* sound)
    : Caption(std::move(caption)),
      Windowed(!fullscreen),
      PageFlip(!Windowed && pageFlip),
      Audio(sound),
      OnFrame(std::move(onFrame)),
      OnFrameScript(std::move(onFrameScript)),
      run_(std::move(options), RecordingStep::Engine2D()),
      messages_(MessageDesk::Process().Waiting()) {
    Active = true;
    // Starting LastTick here makes the first frame's step measure from construction.
    LastTick = TickMs();
    // A fullscreen engine always opens its own window, even when one is passed in.
    if (wnd != nullptr && Windowed)
        wnd_ = wnd;
    else
        OpenOwnWindow(width, height, iconFile);
    BuildParts(width, height, bitsPerPixel);
}

TVTEngine::~TVTEngine() {
    // Reverse order of creation; the window goes last, after everything that draws in it.
    Font.reset();
    Map.reset();
    Sprites.reset();
    Video.reset();
    // Detached before Sound is destroyed, so that Audio keeps no pointer to the freed device.
    Audio.SetWaveDevice(nullptr);
    Sound.reset();
    Draw.reset();
    ownWindow_.reset();
}

void TVTEngine::OpenOwnWindow(int32_t width, int32_t height, const std::string& iconFile) {
    WindowSpec spec;
    spec.Width = width;
    spec.Height = height;
    spec.Caption = Cp1250ToUtf8(Caption);
    spec.Fullscreen = !Windowed;
    spec.IconFile = iconFile;
    spec.Scale = run_.WindowScale();
    std::string error;
    ownWindow_ = OpenWindow(spec, error);
    if (!ownWindow_) DisplayFatal("CreateSurface: ", error);
    wnd_ = ownWindow_.get();
}

void TVTEngine::BuildParts(int32_t width, int32_t height, int32_t bitsPerPixel) {
    // At the first part that fails, the engine takes over its state and builds nothing further.
    Draw = std::make_unique<TVTDDraw>(wnd_, PageFlip, Windowed, run_.Force555());
    if (Draw->Ok) Draw->InitDisplay(width, height, PageFlip, bitsPerPixel);
    // Only a drawing layer that started gets its display set up, but a failed one still reaches
    // this error check.
    if (!Draw->GetError(ErrorText)) return void(Ok = false);
    Sprites = std::make_unique<TVTSprites>(Draw.get());
    if (!Sprites->GetError(ErrorText)) return void(Ok = false);
    Map = std::make_unique<TVTMap>(Draw.get(), Sprites.get());
    if (!Map->GetError(ErrorText)) return void(Ok = false);
    // Without a sound system, Sound stays null and SoundAvailable stays false.
    if (TSoundSystem* system = Audio.System()) {
        Sound = std::make_unique<TDirectSound>(*system);
        SoundAvailable = Sound->Initialized;
        Audio.SetWaveDevice(Sound.get());
    }
    Video = MakeVideoPlayer();
    if (!Video->GetError(ErrorText)) Ok = false;
}

std::unique_ptr<TVTAnimPlay> TVTEngine::MakeVideoPlayer() {
    // The video gets a sound track only when the device started.
    TMixer* mixer = SoundAvailable && Audio.System() ? &Audio.System()->Mixer() : nullptr;
    // The clock reads Time on each call, so video follows fixed-step recording time too; the
    // lambda holds this engine.
    return std::make_unique<TVTAnimPlay>(Draw->WorkDesc, mixer, [this] { return Time; });
}

std::unique_ptr<TVTMP3> TVTEngine::CreateMusic(const std::string& fileName, bool loop) {
    return Audio.CreateMusic(fileName, loop);
}

void TVTEngine::Run() {
    if (!Ok || !Draw) return;
    RunPlayLoop(*this, *wnd_, run_);
    // Reaching the frame limit reports the play as closed.
    if (run_.LimitReached()) Terminated = true;
}

void TVTEngine::Chores() {
    MainThreadQueue::Instance().Drain();
    // During recording, audio advances by sample frames in DoFrame instead of by the real clock.
    if (!InRecordingTime()) Audio.Pump(TickMs());
}

// Nothing is drawn while inactive.
bool TVTEngine::Playing() const { return Active; }

int TVTEngine::Frame() {
    // A message turn returns kMessageTurnMs rather than the 0 of a built frame.
    if (messages_.Showing()) return ShowMessage();
    DoFrame();
    return 0;
}

int TVTEngine::ShowMessage() {
    messages_.Present(*wnd_, [this] { return Draw->TargetDesc(); });
    // The window shows the box now: the next frame is presented whatever it holds.
    Draw->ForgetShown();
    return kMessageTurnMs;
}

void TVTEngine::ShowWaitingMessages() {
    if (wnd_ && Draw) ShowWaitingMessagesIn(*wnd_, messages_, [this] { return Draw->TargetDesc(); });
}

void TVTEngine::WindowProc(const Event& event) {
    if (SteerPlay(event, wnd_->Fullscreen(), Active)) Terminated = true;
    switch (event.Type) {
        case EventType::MouseMove:
        case EventType::MouseDown:
        case EventType::MouseUp:
            // Already in picture pixels: no border shift, and scaled back from a resized window.
            presses_.Note(Mouse, event.Mouse);
            Mouse = event.Mouse;
            break;
        default:
            break;
    }
}

void TVTEngine::DoFrame() {
    // InFrame is held during the callbacks, so a DoFrame reached from inside them returns at once.
    if (!Active || Draw->InFrame) return;
    UpdateTiming();
    run_.CountFrame();
    if (InRecordingTime()) Audio.StepRecorded(run_.Step().SampleFrames);
    {
        InFrameScope inFrame(Draw->InFrame);
        FrameMouse = presses_.FrameCopy(Mouse);
        // DrawTarget is left on the work buffer after the frame.
        DrawTarget = Draw->WorkDesc;
        if (OnFrame) OnFrame(FrameStep);
        if (OnFrameScript) OnFrameScript(FrameStep);
    }
    EndFrame();
}

void TVTEngine::UpdateTiming() {
    if (InRecordingTime()) {
        // A fixed step, so recorded frames form an exact 30 frames per second.
        LastTick = uint32_t(Time);
        // ExactTime keeps the fraction: with a 1000/30 ms step, Time goes 33, 67, 100 without
        // drift.
        ExactTime += run_.Step().Ms;
        FrameStep = run_.Step().WholeMs;
        Time = int32_t(std::llround(ExactTime));
        Draw->FrameClock = LastTick;
        // The measured rate means nothing here; the recording's own rate is shown.
        Fps = 30;
        return;
    }
    const uint32_t now = TickMs();
    // Unsigned subtraction survives tick wraparound: LastTick 0xFFFFFFFE and now 5 give a step of
    // 7.
    FrameStep = int32_t(now - LastTick);
    Time = WrappingAdd(Time, FrameStep);
    LastTick = now;
    Draw->FrameClock = now;
}

void TVTEngine::EndFrame() {
    // Drawn before recording, so recorded frames include the FPS line.
    DrawFps("FPS:" + std::to_string(Fps));
    const bool recorded = InRecordingTime();
    if (recorded) recorder_.Record(run_, Draw->WorkDesc, Caption, IsRecording(), ScreenshotCount);
    Draw->SetSkipUnchanged(!recorded && run_.SkipsUnchangedFrames());
    // Compared after presenting, so that only frames actually shown count towards the rate.
    const uint32_t presents = Draw->Presents;
    Draw->PresentWorkBuffer();
    if (PageFlip)
        Draw->Flip();
    else if (Windowed)
        Draw->BlitToWindow();
    // While recording, Fps keeps its fixed 30.
    if (rate_.Count(TickMs(), Draw->Presents != presents) && !recorded) Fps = rate_.Built();
}

void TVTEngine::DrawFps(const std::string& text) {
    if (!ShowFps) return;
    // On a 555 display this overwrites whatever the script engine wrote.
    if (Draw->Is555) StatusText = "15Bit";
    if (!Font) return;  // the line needs the bitmap font set
    const std::string line = text + " " + StatusText;
    DrawTargetScope work(Draw->WorkDesc);
    // Font 0 stays selected afterwards.
    Font->SetFont(0);
    Font->DrawText(FpsX, FpsY, line);
}


void TVTEngine::SetCursorVisible(bool value) {
    CursorVisible = value;
    CursorHidden = !value;
    if (wnd_) wnd_->SetCursorVisible(value);
}

void TVTEngine::DrawText(int32_t x, int32_t y, uint32_t color, const std::string& text) {
    SystemFontSpec spec;
    spec.Points = Draw->FontSize;
    spec.PixelsPerInch = Draw->FontPixelsPerInch;
    spec.Bold = (Draw->FontStyle & FontStyleBold) != 0;
    std::string error;
    // A system font is opened on each call; on failure the error is logged and nothing is drawn.
    auto font = SystemFont::Open(spec, error);
    if (!font) {
        DebugOutput("[VT Engine] " + error);
        return;
    }
    const std::string utf8 = Cp1250ToUtf8(text);
    int textWidth = 0, textHeight = 0;
    font->Measure(utf8, textWidth, textHeight);
    // Width 640 and text width 100 give x = 270.
    if (x == -1) x = (Draw->Width - textWidth) / 2;
    if (y == -1) y = (Draw->Height - textHeight) / 2;
    font->Draw(Draw->TargetDesc(), x, y, uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color), utf8);
    // The text goes to the display target, not the work buffer that frames redraw.
    Draw->ShowTargetIfVisible();
}

}  // namespace quarn
