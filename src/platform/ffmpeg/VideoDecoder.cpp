// A video stream decoded frame by frame with the player's frame times, and the conversion of its
// frames to 24-bit blue-green-red rows.
#include <algorithm>

#include "platform/ffmpeg/FfmpegMedia.h"

namespace quarn {
namespace {

constexpr int kMaxDecodeErrors = 64;
constexpr int64_t kDefaultFrameDuration = 400'000;  // 40 ms

// Bilinear (used only when a frame differs from the announced size) on swscale's fastest paths: a
// run converts the same frame to the same bytes every time; the bit-exact paths would cost more
// than the decoding itself.
constexpr int kScaleFlags = SWS_BILINEAR;

bool Positive(AVRational r) { return r.num > 0 && r.den > 0; }

}  // namespace

struct VideoDecoder::Impl {
    AVStream* Stream() const { return input->impl().format->streams[stream]; }
    int64_t Nominal(const AVFrame* f) const;
    bool Accept(AVFrame* f);
    void DecodeError(int code) {
        error = code;
        if (++errors > kMaxDecodeErrors) decoderDone = true;
    }

    std::unique_ptr<MediaInput> input;
    int stream = -1;
    int64_t maxPixels = 0;
    CodecContextPtr codec;
    PacketPtr packet = NewPacket();
    FramePtr current = NewFrame();
    FramePtr next = NewFrame();
    bool haveNext = false;
    int64_t nextTime = 0, nextDuration = 0;

    bool haveOrigin = false;
    int64_t origin = 0;        // container time of the first frame
    bool started = false;      // a frame has been given since the start or the last rewind
    bool rewound = false;      // frames before the origin (met again after a seek) are skipped
    int64_t previousTime = 0;
    int64_t frameEnd = 0;      // the last frame's time plus its duration

    bool inputDone = false, decoderDone = false;
    int error = 0;
    int errors = 0;
};

// 1 / the stream's frame rate, else the frame's packet duration, else 40 ms.
int64_t VideoDecoder::Impl::Nominal(const AVFrame* f) const {
    const AVStream* st = Stream();
    for (AVRational rate : {st->avg_frame_rate, st->r_frame_rate})
        if (Positive(rate)) {
            const int64_t d = av_rescale(kMediaTimeUnits, rate.den, rate.num);
            if (d > 0) return d;
        }
    if (f->pkt_duration > 0) {
        const int64_t d = ToMediaTime(f->pkt_duration, st->time_base);
        if (d > 0) return d;
    }
    return kDefaultFrameDuration;
}

// Gives the frame its time and duration; false for a frame that is skipped.
bool VideoDecoder::Impl::Accept(AVFrame* f) {
    if (f->width <= 0 || f->height <= 0 || int64_t(f->width) * f->height > maxPixels) return false;
    const AVStream* st = Stream();
    const int64_t ts = f->best_effort_timestamp;
    const bool timed = ts != AV_NOPTS_VALUE && input->impl().Timestamped();
    const int64_t at = timed ? ToMediaTime(ts, st->time_base) : 0;
    if (!haveOrigin) {
        origin = at;
        haveOrigin = true;
    }
    if (rewound && timed && at < origin) return false;
    rewound = false;
    const int64_t nominal = Nominal(f);
    int64_t time;
    if (!started)
        time = timed ? std::max<int64_t>(0, at - origin) : 0;
    else if (timed && at - origin > previousTime)
        time = at - origin;
    else
        time = previousTime + nominal;
    started = true;
    previousTime = time;
    nextTime = time;
    const int64_t own = f->pkt_duration > 0 ? ToMediaTime(f->pkt_duration, st->time_base) : 0;
    nextDuration = own > 0 ? own : nominal;
    frameEnd = nextTime + nextDuration;
    return true;
}

// ---- VideoDecoder

VideoDecoder::VideoDecoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
VideoDecoder::~VideoDecoder() = default;

std::unique_ptr<VideoDecoder> VideoDecoder::Open(std::unique_ptr<MediaInput> input, int stream, int64_t maxPixels,
                                                 int& code) {
    auto impl = std::make_unique<Impl>();
    impl->codec = OpenStreamDecoder(input->impl().format->streams[stream], maxPixels, code);
    if (!impl->codec) return nullptr;
    input->impl().KeepOnly(stream);
    impl->input = std::move(input);
    impl->stream = stream;
    impl->maxPixels = maxPixels;
    return std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(impl)));
}

bool VideoDecoder::DecodeNext() {
    Impl& d = *impl_;
    d.haveNext = false;
    av_frame_unref(d.next.get());
    while (!d.decoderDone) {
        const int r = avcodec_receive_frame(d.codec.get(), d.next.get());
        if (r == 0) {
            d.errors = 0;
            if (d.Accept(d.next.get())) return d.haveNext = true;
            av_frame_unref(d.next.get());
            continue;
        }
        if (r == AVERROR(EAGAIN) && !d.inputDone) {
            int readError = 0;
            if (d.input->impl().ReadPacket(d.stream, d.packet.get(), readError)) {
                const int s = avcodec_send_packet(d.codec.get(), d.packet.get());
                if (s < 0 && s != AVERROR(EAGAIN)) d.DecodeError(s);  // a damaged packet is skipped
            } else {
                if (readError) d.error = readError;
                d.inputDone = true;
                avcodec_send_packet(d.codec.get(), nullptr);
            }
            continue;
        }
        if (r == AVERROR_EOF || r == AVERROR(EAGAIN))
            d.decoderDone = true;
        else
            d.DecodeError(r);
    }
    return false;
}

int64_t VideoDecoder::NextTime() const { return impl_->nextTime; }
int64_t VideoDecoder::NextDuration() const { return impl_->nextDuration; }

void VideoDecoder::TakeNext() {
    Impl& d = *impl_;
    if (!d.haveNext) return;
    av_frame_unref(d.current.get());
    av_frame_move_ref(d.current.get(), d.next.get());
    d.haveNext = false;
}

int64_t VideoDecoder::Origin() const { return impl_->origin; }

int64_t VideoDecoder::End() const { return impl_->frameEnd; }
int VideoDecoder::Error() const { return impl_->error; }

void VideoDecoder::Rewind() {
    Impl& d = *impl_;
    if (d.input->impl().Closed()) {  // a failed rewind closed it: the video stays at its end
        d.frameEnd = 0;
        return;
    }
    const AVStream* st = d.Stream();
    int64_t ts = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
    if (d.haveOrigin) ts = std::min(ts, FromMediaTime(d.origin, st->time_base));
    d.haveNext = false;
    av_frame_unref(d.next.get());
    d.started = false;
    d.previousTime = 0;
    d.frameEnd = 0;  // a video that cannot go back ends at once
    d.errors = 0;
    d.error = 0;
    if (!d.input->impl().SeekStart(d.stream, ts)) {
        d.inputDone = d.decoderDone = true;
        return;
    }
    d.rewound = true;
    d.inputDone = d.decoderDone = false;
    avcodec_flush_buffers(d.codec.get());
}

// ---- BgrConverter

struct BgrConverter::Impl {
    ~Impl() { sws_freeContext(sws); }
    SwsContext* sws = nullptr;
    int width = 0, height = 0;
    int colorspace = -1, range = -1;
};

BgrConverter::BgrConverter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
BgrConverter::~BgrConverter() = default;

std::unique_ptr<BgrConverter> BgrConverter::Create(const VideoDecoder& decoder, int width, int height) {
    const AVFrame* f = decoder.impl().current.get();
    if (!f->data[0] || width <= 0 || height <= 0) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->sws = sws_getContext(f->width, f->height, AVPixelFormat(f->format), width, height, AV_PIX_FMT_BGR24,
                               kScaleFlags, nullptr, nullptr, nullptr);
    if (!impl->sws) return nullptr;
    impl->width = width;
    impl->height = height;
    return std::unique_ptr<BgrConverter>(new BgrConverter(std::move(impl)));
}

bool BgrConverter::Convert(const VideoDecoder& decoder, uint8_t* rows, int pitch) {
    Impl& c = *impl_;
    const AVFrame* f = decoder.impl().current.get();
    if (!f->data[0]) return false;
    // The same context comes back while the frames keep their size and format.
    SwsContext* sws = sws_getCachedContext(c.sws, f->width, f->height, AVPixelFormat(f->format), c.width,
                                           c.height, AV_PIX_FMT_BGR24, kScaleFlags, nullptr, nullptr, nullptr);
    if (!sws) return false;
    if (sws != c.sws) c.colorspace = c.range = -1;  // a new context knows nothing of the frames' colours
    c.sws = sws;
    if (f->colorspace != c.colorspace || f->color_range != c.range) {
        // BT.601 unless the stream says otherwise; full-range sources keep their full range.
        const int space = f->colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : int(f->colorspace);
        int* inverse = nullptr;
        int* table = nullptr;
        int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
        if (sws_getColorspaceDetails(c.sws, &inverse, &srcRange, &table, &dstRange, &brightness, &contrast,
                                     &saturation) >= 0) {
            if (f->color_range == AVCOL_RANGE_JPEG) srcRange = 1;
            sws_setColorspaceDetails(c.sws, sws_getCoefficients(space), srcRange, table, dstRange, brightness,
                                     contrast, saturation);
        }
        c.colorspace = f->colorspace;
        c.range = f->color_range;
    }
    uint8_t* dst[4] = {rows, nullptr, nullptr, nullptr};
    const int dstStride[4] = {pitch, 0, 0, 0};
    return sws_scale(c.sws, f->data, f->linesize, 0, f->height, dst, dstStride) > 0;
}

}  // namespace quarn
