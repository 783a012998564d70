#pragma once
#include <deque>
#include <vector>

#include "platform/Window.h"

namespace quarn {

// No SDL video at all: what is presented is kept (as the last frame) for tests and recording.
class HeadlessWindow final : public Window {
public:
    explicit HeadlessWindow(const WindowSpec& spec);

    bool PollEvent(Event& event) override;
    bool WaitEvent(Event& event, int timeoutMs) override;
    void PushEvent(const Event& event) override;
    void Present(const SurfaceView& picture) override;
    void SetVsync(bool on) override { vsync_ = on; }
    void SetCursorVisible(bool visible) override { cursorVisible_ = visible; }
    void SetCaption(const std::string& utf8Caption) override { spec_.Caption = utf8Caption; }
    // The software device, of the window's size.
    std::unique_ptr<RenderDevice> OpenRenderDevice(std::string& error) override;
    int RefreshRate() const override { return 0; }
    int Width() const override { return spec_.Width; }
    int Height() const override { return spec_.Height; }
    bool Fullscreen() const override { return spec_.Fullscreen; }
    bool Headless() const override { return true; }

    // The last presented picture, as 8-bit B, G, R bytes per pixel, rows top first (converted on
    // request: presenting only keeps a copy, so a headless frame costs no more than a memcpy).
    std::vector<uint8_t> LastFrameBgr() const;
    int PresentCount() const { return presents_; }
    bool Vsync() const { return vsync_; }
    bool CursorVisible() const { return cursorVisible_; }

private:
    WindowSpec spec_;
    std::deque<Event> queue_;
    std::vector<uint8_t> lastFrame_;  // packed rows in lastFormat_
    PixelFormat lastFormat_;
    int lastWidth_ = 0, lastHeight_ = 0;
    int presents_ = 0;
    bool vsync_ = false;
    bool cursorVisible_ = true;
};

}  // namespace quarn
