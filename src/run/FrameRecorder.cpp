#include "run/FrameRecorder.h"

#include <stdexcept>

#include "graphics/RowConverters.h"
#include "media/picture/Picture.h"
#include "run/RunControl.h"

namespace quarn {

void FrameRecorder::Record(RunControl& run, const SurfaceView& frame, const std::string& caption, bool toFile,
                           int32_t& screenshotCount) {
    // The sinks take 24-bit and 32-bit rows as they are; the files and other formats need 24-bit
    // rows, converted from the buffer's real format so that 5-5-5 frames keep their colours.
    const bool sinksTakeIt = frame.Format == PixelFormat::Bgr24() || frame.Format == PixelFormat::Xrgb8888();
    const bool convert = toFile || !sinksTakeIt;
    if (convert) {
        const size_t rowBytes = static_cast<size_t>(frame.Width) * 3;
        rows_.resize(rowBytes * static_cast<size_t>(frame.Height));
        for (int32_t row = 0; row < frame.Height; ++row)
            RowToBgr(frame.Format, frame.Width, 0, frame.Row(row), rows_.data() + rowBytes * static_cast<size_t>(row));
    }
    if (toFile) {
        ++screenshotCount;
        const std::string name = RunControl::FrameFileName(caption, screenshotCount);
        if (!WriteBmp24(name, frame.Width, frame.Height, rows_.data()))
            throw std::runtime_error(engineName_ + " The frame cannot be saved to " + name);
    }
    if (sinksTakeIt)
        run.RecordFrame(frame);
    else
        run.RecordFrame({frame.Width, frame.Height, frame.Width * 3, rows_.data(), PixelFormat::Bgr24()});
}

}  // namespace quarn
