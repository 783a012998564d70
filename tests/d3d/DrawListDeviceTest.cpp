// A played frame that draws what the last presented one drew is not presented again; anything
// that could change the picture is.
#include "d3d/DrawListDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "d3d/FakeRenderDevice.h"

namespace quarn {
namespace {

using test::FakeDeviceLog;
using test::FakeRenderDevice;

int Presents(const FakeDeviceLog& log) { return int(std::count(log.Calls.begin(), log.Calls.end(), "present")); }

struct Scene {
    explicit Scene(FakeDeviceLog& log) : Device(std::make_unique<FakeRenderDevice>(64, 48, log)) {
        std::string error;
        const std::vector<uint32_t> pixels(16, 0xFF112233u);
        A = Device.CreateTexture(4, 4, pixels.data(), error);
        B = Device.CreateTexture(4, 4, pixels.data(), error);  // the same pixels, another texture
    }
    // The menu's frame: a clear and one quad.
    void Draw(uint32_t clear = 0xFF000000u, const RenderTexture* texture = nullptr, RenderRect at = {10, 10, 4, 4},
              uint8_t alpha = 255) {
        Device.Clear(clear);
        Device.Draw(texture ? *texture : *A, {0, 0, 4, 4}, at, alpha);
    }
    DrawListDevice Device;
    std::unique_ptr<RenderTexture> A, B;
};

TEST(DrawListDevice, AnUnchangedFrameIsNotPresentedAgainAndEveryChangeIs) {
    struct Case {
        const char* Name;
        std::function<void(Scene&)> Second;  // the frame after the first, identical one
        bool Presented;
    } const cases[] = {
        {"the same list", [](Scene& s) { s.Draw(); }, false},
        {"another clear colour", [](Scene& s) { s.Draw(0xFF000001u); }, true},
        {"only the clear's alpha byte differs", [](Scene& s) { s.Draw(0x00000000u); }, false},
        {"another texture with equal pixels", [](Scene& s) { s.Draw(0xFF000000u, s.B.get()); }, true},
        {"moved", [](Scene& s) { s.Draw(0xFF000000u, nullptr, {11, 10, 4, 4}); }, true},
        {"another alpha", [](Scene& s) { s.Draw(0xFF000000u, nullptr, {10, 10, 4, 4}, 254); }, true},
        {"one quad more", [](Scene& s) { s.Draw(); s.Device.Draw(*s.A, {0, 0, 4, 4}, {0, 0, 4, 4}, 255); }, true},
        // Without a clear the quads blend over the last picture, which may change it.
        {"no clear", [](Scene& s) { s.Device.Draw(*s.A, {0, 0, 4, 4}, {10, 10, 4, 4}, 255); }, true},
        {"the device was reset", [](Scene& s) { s.Device.ForgetShown(); s.Draw(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        FakeDeviceLog log;
        Scene scene(log);
        scene.Device.SetSkipUnchanged(true);
        scene.Draw();
        ASSERT_EQ(scene.Device.Present(), PresentResult::Ok);
        c.Second(scene);
        ASSERT_EQ(scene.Device.Present(), PresentResult::Ok);
        EXPECT_EQ(Presents(log), c.Presented ? 2 : 1);
        EXPECT_EQ(scene.Device.Presents(), uint32_t(Presents(log)));
    }
}

TEST(DrawListDevice, WithoutSkippingOrAfterALossEveryFrameIsPresented) {
    FakeDeviceLog log;
    Scene scene(log);
    for (int i = 0; i < 3; ++i) {
        scene.Draw();
        scene.Device.Present();
    }
    EXPECT_EQ(Presents(log), 3) << "skipping is off until asked for";

    scene.Device.SetSkipUnchanged(true);
    log.LoseOnNextPresent = true;
    scene.Draw();
    EXPECT_EQ(scene.Device.Present(), PresentResult::Lost);
    ASSERT_TRUE(scene.Device.Recover());
    scene.Draw();
    EXPECT_EQ(scene.Device.Present(), PresentResult::Ok);
    EXPECT_EQ(Presents(log), 5) << "a lost frame is not one the window shows";
}

}  // namespace
}  // namespace quarn
