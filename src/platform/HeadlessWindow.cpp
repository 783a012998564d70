/*
 * Acts as a window for play that has no screen. Events come only from PushEvent, in the order they
 * were pushed. Present keeps the last picture as 24-bit blue-green-red bytes and counts how many
 * pictures were presented. OpenWindow returns this window whenever headless mode is set, and the
 * SDL window otherwise.
 */
#include "platform/HeadlessWindow.h"

#include <atomic>
#include <thread>

#include "platform/Dialogs.h"

namespace quarn {
namespace {
std::atomic<bool> gHeadless{false};
}

void SetHeadlessMode(bool headless) {
    gHeadless = headless;
    // Turning headless mode on also turns dialogs off. Turning it off leaves dialogs as they are.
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

bool HeadlessWindow::WaitEvent(Event& event, int timeoutMs) {
    if (PollEvent(event)) return true;
    // Nothing can arrive from outside; only the time passes.
    if (timeoutMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    return PollEvent(event);
}

void HeadlessWindow::PushEvent(const Event& event) { queue_.push_back(event); }

void HeadlessWindow::Present(const SurfaceView& picture) {
    // Three bytes per pixel, row after row with no padding: a 4x2 picture gives 24 bytes.
    lastFrame_.resize(static_cast<size_t>(picture.Width) * picture.Height * 3);
    uint8_t* out = lastFrame_.data();
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x) {
            uint8_t r, g, b;
            picture.Format.ToRgb(picture.Get(x, y), r, g, b);
            *out++ = b;
            *out++ = g;
            *out++ = r;
        }
    ++presents_;
}

}  // namespace quarn
