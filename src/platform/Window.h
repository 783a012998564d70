#pragma once
// The presentation window and its display: the replacement for the Win32 window, the message
// loop and the DirectDraw primary surface.
//
// Contract of an implementation:
//  1. Everything runs on the main thread; other threads reach it only through MainThreadQueue.
//  2. PollEvent never blocks; WaitEvent blocks up to its timeout. Both report mouse positions in
//     the picture's own pixels (Width x Height), whatever size the window has on screen.
//  3. Present uploads one packed picture of exactly Width x Height in any PixelFormat and shows
//     it: windowed in a resizable window whose client area starts at Width x Height times the
//     largest scale up to Scale at which the window, frame included, fits the usable part of its
//     screen (1 always), placed there; fullscreen over its whole display, with or without a window
//     manager, scaled to fit; scaled pictures keep their aspect ratio, letterboxed. A window shows
//     its last picture again when its size changes or it is uncovered, without a new Present.
//  4. PushEvent queues an event that the next PollEvent returns before any system event (the
//     --input replay and posted user events use it).
//  5. Alt+Enter and F11 switch a real window between window and fullscreen; Fullscreen() tells
//     which it is now. The keys are the window's own: no event reports them.
//  6. OpenRenderDevice gives the accelerated engine's drawing device on this window, one at a time;
//     the device and its textures must not outlive the window.
#include <memory>
#include <string>

#include "graphics/PixelFormat.h"
#include "platform/Events.h"
#include "platform/RenderDevice.h"

namespace quarn {

struct WindowSpec {
    int Width = 640;
    int Height = 480;
    std::string Caption = "Quarn";  // UTF-8
    bool Fullscreen = false;
    std::string IconFile;          // optional BMP icon
    int Scale = 1;                 // a window starts up to this many times Width x Height
};

class Window {
public:
    virtual ~Window() = default;
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    virtual bool PollEvent(Event& event) = 0;
    // Waits up to timeoutMs for an event; false when none came.
    virtual bool WaitEvent(Event& event, int timeoutMs) = 0;
    virtual void PushEvent(const Event& event) = 0;

    virtual void Present(const SurfaceView& picture) = 0;
    // Vertical-retrace waiting; may be switched at any time.
    virtual void SetVsync(bool on) = 0;
    virtual void SetCursorVisible(bool visible) = 0;
    virtual void SetCaption(const std::string& utf8Caption) = 0;
    // Null with error set (the renderer's reason) when no device of the window's size can be made.
    virtual std::unique_ptr<RenderDevice> OpenRenderDevice(std::string& error) = 0;

    // Refreshes per second of the display the window is on; 0 when unknown (and for no display).
    virtual int RefreshRate() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Fullscreen() const = 0;
    virtual bool Headless() const = 0;
};

// Opens a real window (SDL). Null with error set when the window, renderer or texture cannot be made.
std::unique_ptr<Window> OpenSdlWindow(const WindowSpec& spec, std::string& error);

// A window without any display: frames are kept in memory, events come only from PushEvent.
class HeadlessWindow;
std::unique_ptr<Window> OpenHeadlessWindow(const WindowSpec& spec);

// Opens the kind of window the process runs with (headless under --headless).
std::unique_ptr<Window> OpenWindow(const WindowSpec& spec, std::string& error);
void SetHeadlessMode(bool headless);
bool HeadlessMode();

}  // namespace quarn
