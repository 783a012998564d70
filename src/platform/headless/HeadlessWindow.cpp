/*
 * Chooses between the headless window and SDL's through a process-wide flag. The headless window
 * has no display: events come only from PushEvent's queue. Each Present copies the picture, so
 * LastFrameBgr can convert it later.
 */
#include "platform/headless/HeadlessWindow.h"

#include <atomic>
#include <cstring>
#include <thread>

#include "platform/Dialogs.h"
#include "platform/headless/SoftwareRenderDevice.h"

namespace quarn {
namespace {
std::atomic<bool> gHeadless{false};
}

void SetHeadlessMode(bool headless) {
    gHeadless = headless;
    // Turning headless on also disables dialogs; turning it off leaves them as they are.
    if (headless) SetDialogsEnabled(false);
}
bool HeadlessMode() { return gHeadless; }

std::unique_ptr<Window> OpenHeadlessWindow(const WindowSpec& spec) { return std::make_unique<HeadlessWindow>(spec); }

std::unique_ptr<Window> OpenWindow(const WindowSpec& spec, std::string& error) {
    if (HeadlessMode()) return OpenHeadlessWindow(spec);
    return OpenSdlWindow(spec, error);
}

HeadlessWindow::HeadlessWindow(const WindowSpec& spec) : spec_(spec) {}

bool HeadlessWindow::PollEvent(Event& event) {
    if (queue_.empty()) return false;
    event = queue_.front();
    queue_.pop_front();
    return true;
}

// With nothing queued, the full timeout is slept and the queue checked once more; a timeout of
// zero or below just checks twice.
bool HeadlessWindow::WaitEvent(Event& event, int timeoutMs) {
    if (PollEvent(event)) return true;
    // Nothing can arrive from outside; only the time passes.
    if (timeoutMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    return PollEvent(event);
}

std::unique_ptr<RenderDevice> HeadlessWindow::OpenRenderDevice(std::string& error) {
    return OpenSoftwareRenderDevice(spec_.Width, spec_.Height, error);
}

void HeadlessWindow::PushEvent(const Event& event) { queue_.push_back(event); }

// Rows are copied one by one because the source pitch can exceed a row's bytes; the copy keeps
// them packed.
void HeadlessWindow::Present(const SurfaceView& picture) {
    const size_t rowBytes = static_cast<size_t>(picture.Width) * picture.Format.BytesPerPixel;
    lastFrame_.resize(rowBytes * picture.Height);
    for (int y = 0; y < picture.Height; ++y) std::memcpy(&lastFrame_[y * rowBytes], picture.Row(y), rowBytes);
    lastFormat_ = picture.Format;
    lastWidth_ = picture.Width;
    lastHeight_ = picture.Height;
    ++presents_;
}

std::vector<uint8_t> HeadlessWindow::LastFrameBgr() const {
    // Before any Present the size is 0 x 0 and the result is empty.
    std::vector<uint8_t> bgr(static_cast<size_t>(lastWidth_) * lastHeight_ * 3);
    // A view over the packed copy, with pitch width times bytes per pixel, so Get reads pixels as
    // the presented surface did.
    const SurfaceView view{lastWidth_, lastHeight_, lastWidth_ * lastFormat_.BytesPerPixel,
                           const_cast<uint8_t*>(lastFrame_.data()), lastFormat_};
    uint8_t* out = bgr.data();
    for (int y = 0; y < lastHeight_; ++y)
        for (int x = 0; x < lastWidth_; ++x) {
            uint8_t r, g, b;
            lastFormat_.ToRgb(view.Get(x, y), r, g, b);
            *out++ = b;
            *out++ = g;
            *out++ = r;
        }
    return bgr;
}

}  // namespace quarn
