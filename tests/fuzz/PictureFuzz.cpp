// One picture decoder (BMP or JPEG, chosen at build time): a decoded picture must hold exactly
// its pixels, within the picture limits.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "media/picture/Picture.h"
#include "media/picture/PictureLimits.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quarn::fuzz::KeepReportChannel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quarn;
    fuzz::Run([&] {
        const Picture p = QUARN_FUZZ_DECODER(data, size);
        const bool sane = p.Width > 0 && p.Height > 0 && p.Width <= kMaxPictureSide && p.Height <= kMaxPictureSide &&
                          int64_t(p.Width) * p.Height <= kMaxPicturePixels &&
                          p.Pixels.size() == size_t(p.Width) * size_t(p.Height) * 3;
        if (!sane)
            fuzz::Finding("a decoded picture of " + std::to_string(p.Width) + " x " + std::to_string(p.Height) +
                          " with " + std::to_string(p.Pixels.size()) + " bytes");
    });
    return 0;
}
