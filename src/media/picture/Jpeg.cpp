// JPEG decoding through the libjpeg API. libjpeg reports fatal errors by calling error_exit, which
// by default ends the process; ours jumps back here so that a damaged file becomes an exception.
#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include "media/picture/Picture.h"
#include "media/picture/PictureLimits.h"

namespace quarn {
namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// libjpeg only warns when the data ends early and fills the rest with grey; a cut-short picture
// is an error here. Other warnings (stray bytes between markers) leave a usable picture.
void EmitMessage(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) ErrorExit(cinfo);
}

// Called by libjpeg as it reads the file (at least once per scan): a file with more scans than
// encoders write is given up before its scans are decoded, each over the whole picture.
void LimitScans(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    const int most = MaxJpegScans(int64_t(d->image_width) * d->image_height);
    if (d->input_scan_number <= most) return;
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::snprintf(err->message, sizeof err->message, "more than %d scans", most);
    std::longjmp(err->jump, 1);
}

uint8_t Mul255(unsigned a, unsigned b) { return uint8_t((a * b + 127) / 255); }

// Converts one row of CMYK samples. Files with an Adobe marker store the inks inverted, as the
// common editors write them.
void CmykRowToBgr(const uint8_t* cmyk, uint8_t* bgr, int width, bool inverted) {
    for (int x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        bgr[0] = Mul255(y, k), bgr[1] = Mul255(m, k), bgr[2] = Mul255(c, k);
    }
}

// Decodes into pic; false with err.message filled when libjpeg gave up. Everything with a
// destructor lives in the caller's frame, so the jump skips none.
bool DecodeInto(const uint8_t* data, size_t size, Picture& pic, std::vector<uint8_t>& cmykRow, ErrorManager& err) {
    jpeg_decompress_struct cinfo;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = LimitScans;
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = ErrorExit;
    err.base.emit_message = EmitMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    jpeg_calc_output_dimensions(&cinfo);
    if (!PictureSizeAllowed(cinfo.output_width, cinfo.output_height)) {
        std::snprintf(err.message, sizeof err.message, "size %u x %u out of range", cinfo.output_width,
                      cinfo.output_height);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_start_decompress(&cinfo);
    pic.Width = int(cinfo.output_width);
    pic.Height = int(cinfo.output_height);
    pic.Pixels.resize(size_t(pic.Width) * pic.Height * 3);
    if (cmyk) cmykRow.resize(size_t(pic.Width) * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = int(cinfo.output_scanline);
        if (cmyk) {
            JSAMPROW row = cmykRow.data();
            jpeg_read_scanlines(&cinfo, &row, 1);
            CmykRowToBgr(cmykRow.data(), pic.Row(y), pic.Width, cinfo.saw_Adobe_marker);
        } else {
            JSAMPROW rows[16];
            const int n = std::min<int>(16, pic.Height - y);
            for (int i = 0; i < n; ++i) rows[i] = pic.Row(y + i);
            jpeg_read_scanlines(&cinfo, rows, JDIMENSION(n));
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace

Picture DecodeJpeg(const uint8_t* data, size_t size) {
    if (size == 0) throw PictureError("empty JPEG");
    Picture pic;
    std::vector<uint8_t> cmykRow;
    ErrorManager err{};
    if (!DecodeInto(data, size, pic, cmykRow, err)) throw PictureError(std::string("JPEG: ") + err.message);
    return pic;
}

}  // namespace quarn
