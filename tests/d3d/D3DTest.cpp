// The device object on the recording fake device: the fixed state against the tables it is
// described by, the switches, the sizes it refuses, and what comes back after a lost device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "d3d/D3D.h"
#include "d3d/DeviceFixture.h"
#include "run/CommandLine.h"
#include "platform/Dialogs.h"

namespace quarn {
namespace {

using test::FakeDeviceLog;
using test::FakeOpener;
using test::FakeRenderDevice;

uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

class D3DTest : public ::testing::Test {
protected:
    ~D3DTest() override { SetSwitchArguments({}); }

    std::unique_ptr<TZRD3D> Make(int w = 640, int h = 480, bool fullScreen = true, bool hwvp = true) {
        return std::make_unique<TZRD3D>(FakeOpener(log_, &device_), w, h, true, fullScreen, hwvp, true);
    }

    FakeDeviceLog log_;
    FakeRenderDevice* device_ = nullptr;
};

TEST_F(D3DTest, RenderStatesAreSetInTheirOrderWithTheirValues) {
    const uint32_t t = 0xFFFFFFFFu;
    const std::vector<TZRRenderState> table = {
        {"D3DRS_FILLMODE", 3},           {"D3DRS_SHADEMODE", 3},
        {"D3DRS_CLIPPING", t},           {"D3DRS_CLIPPLANEENABLE", 0},
        {"D3DRS_LIGHTING", t},           {"D3DRS_AMBIENT", 0x00AAAAAA},
        {"D3DRS_DITHERENABLE", t},       {"D3DRS_SPECULARENABLE", t},
        {"D3DRS_WRAP0", 0},              {"D3DRS_COLORVERTEX", t},
        {"D3DRS_LOCALVIEWER", t},        {"D3DRS_NORMALIZENORMALS", 0},
        {"D3DRS_DIFFUSEMATERIALSOURCE", 1}, {"D3DRS_SPECULARMATERIALSOURCE", 2},
        {"D3DRS_AMBIENTMATERIALSOURCE", 2}, {"D3DRS_EMISSIVEMATERIALSOURCE", 0},
        {"D3DRS_ALPHABLENDENABLE", 0},   {"D3DRS_SRCBLEND", 2},
        {"D3DRS_DESTBLEND", 1},          {"D3DRS_BLENDOP", 1},
        {"D3DRS_ZENABLE", 1},            {"D3DRS_ZWRITEENABLE", t},
        {"D3DRS_ZFUNC", 4},              {"D3DRS_STENCILENABLE", 0},
        {"D3DRS_STENCILFAIL", 1},        {"D3DRS_STENCILZFAIL", 1},
        {"D3DRS_STENCILFUNC", 8},        {"D3DRS_STENCILREF", 0},
        {"D3DRS_STENCILMASK", t},        {"D3DRS_STENCILWRITEMASK", t},
        {"D3DRS_FOGENABLE", 0},          {"D3DRS_FOGVERTEXMODE", 0},
        {"D3DRS_FOGCOLOR", 0x00FFFFFF},  {"D3DRS_FOGTABLEMODE", 1},
        {"D3DRS_RANGEFOGENABLE", 0},     {"D3DRS_FOGSTART", FloatBits(0.0f)},
        {"D3DRS_FOGEND", FloatBits(1.0f)}, {"D3DRS_FOGDENSITY", FloatBits(1.0f)},
        {"D3DRS_VERTEXBLEND", 0},
    };
    ASSERT_EQ(table.size(), 39u);
    const auto d3d = Make();
    ASSERT_TRUE(d3d->Ok) << d3d->ErrorText;
    EXPECT_EQ(d3d->State().RenderStates, table);
    EXPECT_EQ(d3d->State().Applied, 1);
}

TEST_F(D3DTest, LightAndTransforms) {
    const auto d3d = Make(640, 480);
    const TZRDeviceState& s = d3d->State();
    EXPECT_EQ(s.Light0.Type, uint32_t(TZRLight::Directional));
    EXPECT_EQ(s.Light0.Diffuse, (TZRColorValue{1, 1, 1, 0}));
    EXPECT_EQ(s.Light0.Specular, (TZRColorValue{0.5f, 0.5f, 0.5f, 0}));
    EXPECT_EQ(s.Light0.Ambient, TZRColorValue{});
    EXPECT_EQ(s.Light0.Range, 1000.0f);
    const float n = 1 / std::sqrt(3.0f);
    EXPECT_NEAR(s.Light0.Direction.X, n, 1e-7);
    EXPECT_NEAR(s.Light0.Direction.Y, -n, 1e-7);
    EXPECT_NEAR(s.Light0.Direction.Z, n, 1e-7);
    EXPECT_EQ(s.Light0.Position, TZRVector3{});
    EXPECT_EQ(s.Light0.Falloff + s.Light0.Attenuation0 + s.Light0.Theta + s.Light0.Phi, 0.0f);
    EXPECT_TRUE(s.Light0Enabled);
    EXPECT_EQ(s.World, IdentityMatrix());
    EXPECT_EQ(s.View, IdentityMatrix());
    EXPECT_EQ(d3d->Aspect, 1.3333334f);
    EXPECT_EQ(s.Projection, MatrixPerspectiveFovLH(3.1415927f / 4, 1.3333334f, 1.0f, 100000.0f));
}

TEST_F(D3DTest, PresentParametersFollowTheModeAndTheSwitches) {
    struct Case {
        std::vector<std::string> args;
        bool fullScreen;
        uint32_t refresh, interval;
        bool vsync;
    };
    const Case cases[] = {
        {{"s.qrn"}, true, 75, 0x80000000u, false},
        {{"s.qrn", "defaultrefreshrate"}, true, 0, 0x80000000u, false},
        {{"s.qrn", "DEFAULTINTERVALX"}, true, 75, 0, true},
        {{"s.qrn", "-DEFAULTINTERVAL"}, true, 75, 0x80000000u, false},
        {{"s.qrn", "DefaultInterval", "DEFAULTREFRESHRATE"}, true, 0, 0, true},
        {{"s.qrn", "DEFAULTINTERVAL", "DEFAULTREFRESHRATE"}, false, 0, 0, true},
        {{"s.qrn"}, false, 0, 0, true},
    };
    for (const Case& c : cases) {
        SetSwitchArguments(c.args);
        log_ = {};
        const auto d3d = Make(320, 200, c.fullScreen);
        const TZRPresentParameters& p = d3d->State().PresentParams;
        SCOPED_TRACE(c.args.back() + (c.fullScreen ? " fullscreen" : " windowed"));
        EXPECT_EQ(p.FullScreenRefreshRateInHz, c.refresh);
        EXPECT_EQ(p.PresentationInterval, c.interval);
        EXPECT_EQ(log_.Vsync, std::vector<bool>{c.vsync});
        EXPECT_EQ(p.SwapEffect, 1u);
        EXPECT_EQ(p.EnableAutoDepthStencil, 0xFFFFFFFFu);
        EXPECT_EQ(p.AutoDepthStencilFormat, 80u);
        EXPECT_EQ(p.BackBufferWidth, c.fullScreen ? 320 : 0);
        EXPECT_EQ(p.BackBufferHeight, c.fullScreen ? 200 : 0);
        EXPECT_EQ(p.BackBufferCount, c.fullScreen ? 1u : 0u);
        EXPECT_EQ(p.BackBufferFormat, c.fullScreen ? 21u : 22u);
        EXPECT_EQ(p.Windowed, c.fullScreen ? 0u : 0xFFFFFFFFu);
    }
}

TEST_F(D3DTest, VertexProcessingFollowsTheCallersPermission) {
    EXPECT_EQ(Make(64, 48, true, true)->State().BehaviorFlags, 0x40u);
    EXPECT_EQ(Make(64, 48, true, false)->State().BehaviorFlags, 0x20u);
}

TEST_F(D3DTest, DebugLineNamesWhatWasChosen) {
    SetSwitchArguments({"s.qrn", "DEFAULTREFRESHRATE"});
    SetDebugOutputEnabled(true);
    testing::internal::CaptureStderr();
    Make(640, 480, true);
    Make(320, 240, false);
    const std::string err = testing::internal::GetCapturedStderr();
    SetDebugOutputEnabled(false);
    EXPECT_NE(err.find("[ZR D3D] 640x480 fullscreen, refresh default, interval immediate, backend fake"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("[ZR D3D] 320x240 windowed, refresh default, interval retrace, backend fake"),
              std::string::npos)
        << err;
}

TEST_F(D3DTest, SizesWithoutPixelsOrBeyondTheRendererAreRefused) {
    const std::pair<int, int> sizes[] = {{0, 480}, {640, 0}, {-640, 480}, {640, -1}, {40000, 10}, {10000, 10000}};
    for (const auto& [w, h] : sizes) {
        device_ = nullptr;
        const auto d3d = Make(w, h);
        EXPECT_FALSE(d3d->Ok) << w << "x" << h;
        EXPECT_EQ(d3d->ErrorText.rfind("D3D device create error. (", 0), 0u) << d3d->ErrorText;
        EXPECT_EQ(d3d->ErrorText.back(), ')');
        EXPECT_EQ(device_, nullptr) << "no device is asked for";
    }
}

TEST_F(D3DTest, DeviceThatCannotBeMadeGivesItsReason) {
    TZRD3D d3d([](int, int, std::string& error) {
        error = "no GL context";
        return std::unique_ptr<RenderDevice>();
    }, 64, 48, true, true, true, true);
    EXPECT_FALSE(d3d.Ok);
    EXPECT_EQ(d3d.ErrorText, "D3D device create error. (no GL context)");
}

TEST_F(D3DTest, ClearTakesTheColoursRedGreenAndBlue) {
    const auto d3d = Make(4, 4);
    d3d->Clear(0x00336699u);
    EXPECT_EQ(device_->Pixel(3, 3), 0xFF336699u);
    d3d->Clear(0xFFFFFFFFu);
    EXPECT_EQ(device_->Pixel(0, 0), 0xFFFFFFFFu);
}

TEST_F(D3DTest, RestoringMakesEveryLiveTextureAgainAndAppliesTheStateAgain) {
    const auto d3d = Make(16, 16);
    std::string error;
    std::vector<uint32_t> red(4, 0xFFFF0000u), green(9, 0xFF00FF00u);
    auto a = d3d->CreateTexture(2, 2, red, error);
    auto b = d3d->CreateTexture(3, 3, green, error);
    auto gone = d3d->CreateTexture(1, 1, {0xFFFFFFFFu}, error);
    gone.reset();
    ASSERT_TRUE(a && b);
    const size_t states = d3d->State().RenderStates.size();
    log_.TexturesMade.clear();
    ++log_.Generation;  // the device lost everything
    ASSERT_TRUE(d3d->RestoreDevice(error)) << error;
    EXPECT_EQ(log_.TexturesMade, (std::vector<std::pair<int, int>>{{2, 2}, {3, 3}}));
    EXPECT_EQ(static_cast<const test::FakeTexture&>(DrawListDevice::Inner(*a->Texture)).Generation, log_.Generation);
    EXPECT_EQ(static_cast<const test::FakeTexture&>(DrawListDevice::Inner(*b->Texture)).Pixels, green);
    EXPECT_EQ(d3d->State().RenderStates.size(), 2 * states);
    EXPECT_EQ(d3d->State().Applied, 2);
    EXPECT_EQ(d3d->State().View, d3d->Camera->View);
}

TEST_F(D3DTest, RestoringFailsWhenATextureIsRefused) {
    const auto d3d = Make(16, 16);
    std::string error;
    auto a = d3d->CreateTexture(1, 1, {0xFF000000u}, error);
    log_.RefuseTextures = true;
    EXPECT_FALSE(d3d->RestoreDevice(error));
    EXPECT_EQ(error, "refused");
}

}  // namespace
}  // namespace quarn
