#pragma once
// A device object on the recording fake device, for the accelerated engine's unit tests.
#include <memory>
#include <string>

#include "d3d/D3D.h"
#include "d3d/FakeRenderDevice.h"

namespace quarn::test {

// The opener the engine classes take, making a fake device that reports to log and is reachable
// through *device while it lives.
inline TZRD3D::DeviceOpener FakeOpener(FakeDeviceLog& log, FakeRenderDevice** device) {
    return [&log, device](int w, int h, std::string&) {
        auto d = std::make_unique<FakeRenderDevice>(w, h, log);
        if (device) *device = d.get();
        return std::unique_ptr<RenderDevice>(std::move(d));
    };
}

}  // namespace quarn::test
