// The real window's render device under a private X server, on the renderer the window chooses
// there (SDL's software one, since Mesa's GL under Xvfb is a software rasteriser) and on GL named
// by SDL_RENDER_DRIVER: what it draws reads back and shows on screen within one step per channel,
// shows again when the window is resized, and a render reset loses the device until it is
// recovered.
#include <SDL.h>  // only to post SDL's own reset event, as a driver would
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/Window.h"
#include "support/RealWindow.h"
#include "support/XvfbSession.h"

namespace quarn {
namespace {

constexpr int kW = 160, kH = 120;

int Channel(uint32_t p, int shift) { return int((p >> shift) & 0xFF); }

// Each channel of the pixel within one step of (r, g, b).
::testing::AssertionResult Near(uint32_t pixel, int r, int g, int b) {
    const int got[3] = {Channel(pixel, 16), Channel(pixel, 8), Channel(pixel, 0)};
    const int want[3] = {r, g, b};
    for (int c = 0; c < 3; ++c)
        if (std::abs(got[c] - want[c]) > 1)
            return ::testing::AssertionFailure() << "got (" << got[0] << "," << got[1] << "," << got[2] << "), want ("
                                                 << r << "," << g << "," << b << ")";
    return ::testing::AssertionSuccess();
}

struct Pixel {
    int X, Y;
    int R, G, B;
};

// The scene: a clear, white at alpha 128 in (10..29, 10..29), and a red-green 2 x 1 texture
// stretched to 8 x 4 at (100, 50) (red in 100..103, green in 104..107).
const Pixel kScene[] = {
    {0, 0, 50, 100, 150},   {159, 119, 50, 100, 150}, {10, 10, 152, 177, 202}, {29, 29, 152, 177, 202},
    {30, 30, 50, 100, 150}, {100, 50, 255, 0, 0},     {103, 53, 255, 0, 0},    {104, 50, 0, 255, 0},
    {107, 53, 0, 255, 0},   {108, 50, 50, 100, 150},  {100, 54, 50, 100, 150},
};

void DrawScene(RenderDevice& device, const RenderTexture& white, const RenderTexture& pair) {
    device.Clear(0x00326496);
    device.Draw(white, {0, 0, 20, 20}, {10, 10, 20, 20}, 128);
    device.Draw(pair, {0, 0, 2, 1}, {100, 50, 8, 4}, 255);
}

// SDL_RENDER_DRIVER as the user sets it, and the renderer the window then takes under Xvfb.
struct Renderer {
    const char* driver;  // null: not set
    const char* backend;
};

void PrintTo(const Renderer& r, std::ostream* out) {
    *out << "SDL_RENDER_DRIVER=" << (r.driver ? r.driver : "(unset)");
}

// Sets SDL_RENDER_DRIVER for the test's life.
class RenderDriverVariable {
public:
    explicit RenderDriverVariable(const char* driver) {
        if (driver) ::setenv("SDL_RENDER_DRIVER", driver, 1);
    }
    ~RenderDriverVariable() { ::unsetenv("SDL_RENDER_DRIVER"); }
};

class WindowRenderDevice : public ::testing::TestWithParam<Renderer> {};

INSTANTIATE_TEST_SUITE_P(Renderers, WindowRenderDevice,
                         ::testing::Values(Renderer{nullptr, "software"}, Renderer{"opengl", "opengl"},
                                           Renderer{"software", "software"}),
                         [](const auto& info) { return std::string(info.param.driver ? info.param.driver : "Chosen"); });

TEST_P(WindowRenderDevice, DrawsReadsBackShowsAndRecoversFromAReset) {
    test::RealWindowSetUp setUp;
    ASSERT_TRUE(setUp.Ok()) << setUp.Error();
    const RenderDriverVariable driver(GetParam().driver);

    std::string error;
    auto window = OpenSdlWindow({kW, kH, "QuarnDeviceTest", false, ""}, error);
    ASSERT_TRUE(window) << error;
    auto device = window->OpenRenderDevice(error);
    ASSERT_TRUE(device) << error;
    std::string second;
    EXPECT_FALSE(window->OpenRenderDevice(second)) << "one device per window";
    EXPECT_EQ(device->Width(), kW);
    EXPECT_EQ(device->Height(), kH);
    EXPECT_EQ(device->BackendName(), GetParam().backend);

    const std::vector<uint32_t> whitePixels(20 * 20, 0xFFFFFFFFu), pairPixels{0xFFFF0000u, 0xFF00FF00u};
    auto white = device->CreateTexture(20, 20, whitePixels.data(), error);
    auto pair = device->CreateTexture(2, 1, pairPixels.data(), error);
    ASSERT_TRUE(white && pair) << error;

    DrawScene(*device, *white, *pair);
    std::vector<uint32_t> frame;
    ASSERT_TRUE(device->ReadFrame(frame, error)) << error;
    ASSERT_EQ(frame.size(), size_t(kW) * kH);
    for (const Pixel& p : kScene) EXPECT_TRUE(Near(frame[p.Y * kW + p.X], p.R, p.G, p.B)) << p.X << "," << p.Y;

    // Shown in the window as read back.
    ASSERT_EQ(device->Present(), PresentResult::Ok);
    test::PumpEvents(*window, 300);
    DrawScene(*device, *white, *pair);
    ASSERT_EQ(device->Present(), PresentResult::Ok);
    const std::string id = test::FindWindowId("QuarnDeviceTest");
    ASSERT_FALSE(id.empty());
    test::XwdImage shot;
    ASSERT_TRUE(test::ScreenshotWindow(id, shot, error)) << error;
    ASSERT_EQ(shot.Width, kW);
    ASSERT_EQ(shot.Height, kH);
    auto shown = [&](const Pixel& p, int scale) {
        const test::Rgb c = shot.Pixel(p.X * scale, p.Y * scale);
        return Near(0xFF000000u | uint32_t(c.R) << 16 | uint32_t(c.G) << 8 | c.B, p.R, p.G, p.B);
    };
    for (const Pixel& p : kScene) EXPECT_TRUE(shown(p, 1)) << p.X << "," << p.Y;

    // Twice the size: the window shows the last frame again by itself, scaled.
    ASSERT_EQ(test::RunProcess({"xdotool", "windowsize", id, std::to_string(kW * 2), std::to_string(kH * 2)}).ExitCode, 0);
    test::PumpEvents(*window, 300);
    ASSERT_TRUE(test::ScreenshotWindow(id, shot, error)) << error;
    ASSERT_EQ(shot.Width, kW * 2);
    for (const Pixel& p : kScene) EXPECT_TRUE(shown(p, 2)) << p.X << "," << p.Y << " twice as large";

    // A reset, as SDL reports it: the event comes out of the window, Present answers Lost, and
    // after Recover only textures made anew draw.
    SDL_Event reset{};
    reset.type = SDL_RENDER_DEVICE_RESET;
    ASSERT_EQ(SDL_PushEvent(&reset), 1) << SDL_GetError();
    Event e;
    bool sawReset = false;
    while (window->PollEvent(e)) sawReset |= e.Type == EventType::DeviceReset;
    EXPECT_TRUE(sawReset);
    EXPECT_EQ(device->Present(), PresentResult::Lost);
    EXPECT_EQ(device->Present(), PresentResult::Lost);
    ASSERT_TRUE(device->Recover());
    device->Clear(0x000000FF);
    device->Draw(*pair, {0, 0, 2, 1}, {100, 50, 8, 4}, 255);  // dead
    auto fresh = device->CreateTexture(2, 1, pairPixels.data(), error);
    ASSERT_TRUE(fresh) << error;
    device->Draw(*fresh, {0, 0, 2, 1}, {0, 0, 2, 1}, 255);
    ASSERT_TRUE(device->ReadFrame(frame, error)) << error;
    EXPECT_TRUE(Near(frame[50 * kW + 100], 0, 0, 255));
    EXPECT_TRUE(Near(frame[0], 255, 0, 0));
    EXPECT_TRUE(Near(frame[1], 0, 255, 0));
    EXPECT_EQ(device->Present(), PresentResult::Ok);

    // The window may go first: the device and the textures after it touch nothing freed.
    window.reset();
    EXPECT_EQ(device->Present(), PresentResult::Lost);
    EXPECT_FALSE(device->Recover());
    device.reset();
    fresh.reset();
}

// A window SDL makes anyway (it takes a width of 0 as 1) gives no device of a size without pixels,
// and says why in SDL's words.
TEST(WindowRenderDeviceSize, RefusesASizeWithoutPixels) {
    test::RealWindowSetUp setUp;
    ASSERT_TRUE(setUp.Ok()) << setUp.Error();
    std::string error;
    auto window = OpenSdlWindow({0, 100, "QuarnEmptyDevice", false, ""}, error);
    ASSERT_TRUE(window) << error;
    EXPECT_FALSE(window->OpenRenderDevice(error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace quarn
