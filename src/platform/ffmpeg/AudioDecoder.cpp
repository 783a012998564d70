// An audio stream decoded and resampled to the mixer's 44100 Hz stereo 16-bit frames.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/AudioDevice.h"
#include "platform/ffmpeg/FfmpegMedia.h"

namespace quarn {
namespace {

// Consecutive decoding errors after which a stream is taken as ended (a damaged file must not keep
// the decoder busy for ever).
constexpr int kMaxDecodeErrors = 64;

// The highest rate any real sound is recorded at (768 kHz studio PCM). A damaged header can claim
// millions of samples a second, and a resampler from such a rate takes seconds to build.
constexpr int kMaxInputRate = 768000;

// Output frames in a span of 100-ns units, to the nearest frame.
int64_t FramesIn(int64_t time) { return av_rescale_rnd(time, kAudioRate, kMediaTimeUnits, AV_ROUND_NEAR_INF); }

}  // namespace

struct AudioDecoder::Impl {
    ~Impl() {
        swr_free(&swr);
        av_channel_layout_uninit(&inLayout);
    }

    AVStream* Stream() const { return input->impl().format->streams[stream]; }
    bool Refill();
    bool Configure(const AVFrame* f);
    bool ConvertFrame();
    void Place(int64_t frameTime, uint32_t count);
    void DecodeError(int code) {
        error = code;
        if (++errors > kMaxDecodeErrors) decoderDone = true;
    }

    std::unique_ptr<MediaInput> input;
    int stream = -1;
    CodecContextPtr codec;
    PacketPtr packet = NewPacket();
    FramePtr frame = NewFrame();

    SwrContext* swr = nullptr;
    int inFormat = -1;
    int inRate = 0;
    AVChannelLayout inLayout{};

    // Converted frames not yet read: [pendingAt, pendingEnd) of pending, after silence frames of silence.
    std::vector<int16_t> pending;
    uint32_t pendingAt = 0, pendingEnd = 0;
    int64_t silence = 0;

    bool inputDone = false, decoderDone = false, flushed = false, ended = false;
    int error = 0;
    int errors = 0;

    bool haveOrigin = false;
    int64_t origin = 0;  // container time of output frame 0
    // Until the first converted frame after a start or seek, the output frame (from the origin)
    // that the next Read must begin with.
    bool aligning = true;
    int64_t alignTarget = 0;
};

bool AudioDecoder::Impl::Configure(const AVFrame* f) {
    if (f->sample_rate <= 0 || f->sample_rate > kMaxInputRate || f->ch_layout.nb_channels <= 0) return false;
    if (swr && f->format == inFormat && f->sample_rate == inRate && !av_channel_layout_compare(&f->ch_layout, &inLayout))
        return true;
    av_channel_layout_uninit(&inLayout);
    if (av_channel_layout_copy(&inLayout, &f->ch_layout) < 0) return false;
    AVChannelLayout in{};
    if (inLayout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&in, inLayout.nb_channels);
    else
        av_channel_layout_copy(&in, &inLayout);
    AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
    // A new resampler for each new layout: an old one would keep the mono matrix and its buffers
    // sized for the old channels, and read planes the new frames do not have.
    swr_free(&swr);
    int r = swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_S16, int(kAudioRate), &in, AVSampleFormat(f->format),
                                f->sample_rate, 0, nullptr);
    const bool mono = in.nb_channels == 1;
    av_channel_layout_uninit(&in);
    if (r < 0) return false;
    if (mono) {
        // A mono sound plays at full level on both sides, not 3 dB down as a centre channel would.
        const double matrix[2] = {1.0, 1.0};
        if (swr_set_matrix(swr, matrix, 1) < 0) return false;
    }
    if (swr_init(swr) < 0) {
        swr_free(&swr);
        return false;
    }
    inFormat = f->format;
    inRate = f->sample_rate;
    return true;
}

// Places count converted frames, whose first stands at frameTime of the container (or nowhere,
// AV_NOPTS_VALUE), trimming or padding the first frame after a start or seek to the target.
void AudioDecoder::Impl::Place(int64_t frameTime, uint32_t count) {
    pendingAt = 0;
    pendingEnd = count;
    if (!haveOrigin) {
        origin = frameTime == AV_NOPTS_VALUE ? 0 : frameTime;
        haveOrigin = true;
    }
    if (!aligning || count == 0) return;
    aligning = false;
    if (frameTime == AV_NOPTS_VALUE) return;
    const int64_t start = FramesIn(frameTime - origin);
    if (start < alignTarget) {
        const int64_t drop = alignTarget - start;
        if (drop >= count) {
            pendingAt = pendingEnd;
            aligning = true;  // the next frame is measured again
        } else {
            pendingAt = uint32_t(drop);
        }
    } else {
        silence = start - alignTarget;
    }
}

bool AudioDecoder::Impl::ConvertFrame() {
    if (!Configure(frame.get())) {
        DecodeError(AVERROR(EINVAL));
        return false;
    }
    const int room = swr_get_out_samples(swr, frame->nb_samples);
    if (room <= 0) return false;
    if (pending.size() < size_t(room) * 2) pending.resize(size_t(room) * 2);
    uint8_t* out = reinterpret_cast<uint8_t*>(pending.data());
    const int n = swr_convert(swr, &out, room, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    if (n < 0) {
        DecodeError(n);
        return false;
    }
    errors = 0;
    const int64_t ts = frame->best_effort_timestamp;
    Place(ts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : ToMediaTime(ts, Stream()->time_base), uint32_t(n));
    return pendingAt < pendingEnd || silence > 0;
}

bool AudioDecoder::Impl::Refill() {
    for (;;) {
        if (decoderDone) {
            // What the resampler still holds comes last.
            if (flushed || !swr) return false;
            flushed = true;
            const int room = swr_get_out_samples(swr, 0);
            if (room <= 0) return false;
            if (pending.size() < size_t(room) * 2) pending.resize(size_t(room) * 2);
            uint8_t* out = reinterpret_cast<uint8_t*>(pending.data());
            const int n = swr_convert(swr, &out, room, nullptr, 0);
            if (n <= 0) return false;
            Place(AV_NOPTS_VALUE, uint32_t(n));
            return true;
        }
        const int r = avcodec_receive_frame(codec.get(), frame.get());
        if (r == 0) {
            const bool got = ConvertFrame();
            av_frame_unref(frame.get());
            if (got) return true;
            continue;
        }
        if (r == AVERROR(EAGAIN) && !inputDone) {
            int readError = 0;
            if (input->impl().ReadPacket(stream, packet.get(), readError)) {
                const int s = avcodec_send_packet(codec.get(), packet.get());
                if (s < 0 && s != AVERROR(EAGAIN)) DecodeError(s);  // a damaged packet is skipped
            } else {
                if (readError) error = readError;
                inputDone = true;
                avcodec_send_packet(codec.get(), nullptr);
            }
            continue;
        }
        if (r == AVERROR_EOF || r == AVERROR(EAGAIN)) {
            decoderDone = true;
            continue;
        }
        DecodeError(r);
    }
}

// ---- AudioDecoder

AudioDecoder::AudioDecoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
AudioDecoder::~AudioDecoder() = default;

std::unique_ptr<AudioDecoder> AudioDecoder::Open(std::unique_ptr<MediaInput> input, int stream, int& code) {
    auto impl = std::make_unique<Impl>();
    impl->codec = OpenStreamDecoder(input->impl().format->streams[stream], 0, code);
    if (!impl->codec) return nullptr;
    input->impl().KeepOnly(stream);
    impl->input = std::move(input);
    impl->stream = stream;
    impl->pending.resize(2 * 8192);
    return std::unique_ptr<AudioDecoder>(new AudioDecoder(std::move(impl)));
}

void AudioDecoder::SetOrigin(int64_t time) {
    impl_->origin = time;
    impl_->haveOrigin = true;
}

uint32_t AudioDecoder::Read(int16_t* out, uint32_t frames) {
    Impl& d = *impl_;
    uint32_t n = 0;
    while (n < frames) {
        if (d.silence > 0) {
            const uint32_t k = uint32_t(std::min<int64_t>(d.silence, frames - n));
            std::memset(out + 2 * size_t(n), 0, size_t(k) * 4);
            d.silence -= k;
            n += k;
        } else if (d.pendingAt < d.pendingEnd) {
            const uint32_t k = std::min(d.pendingEnd - d.pendingAt, frames - n);
            std::memcpy(out + 2 * size_t(n), d.pending.data() + 2 * size_t(d.pendingAt), size_t(k) * 4);
            d.pendingAt += k;
            n += k;
        } else if (d.ended || !d.Refill()) {
            d.ended = true;
            break;
        }
    }
    return n;
}

bool AudioDecoder::Ended() const { return impl_->ended; }

int AudioDecoder::Error() const { return impl_->error; }

void AudioDecoder::Seek(int64_t position) {
    Impl& d = *impl_;
    position = std::max<int64_t>(0, position);
    d.pendingAt = d.pendingEnd = 0;
    d.silence = 0;
    d.flushed = false;
    d.errors = 0;
    d.error = 0;
    d.aligning = true;
    d.alignTarget = FramesIn(position);
    // A seek that failed closed the input: the sound stays ended.
    if (!d.input->impl().Closed()) {
        AVStream* st = d.Stream();
        if (!d.haveOrigin) {
            d.origin = st->start_time == AV_NOPTS_VALUE ? 0 : ToMediaTime(st->start_time, st->time_base);
            d.haveOrigin = true;
        }
        if (d.input->impl().SeekStart(d.stream, FromMediaTime(d.origin + position, st->time_base))) {
            d.inputDone = d.decoderDone = d.ended = false;
            avcodec_flush_buffers(d.codec.get());
            if (d.swr) swr_init(d.swr);  // drops what the resampler held
            return;
        }
    }
    d.inputDone = d.decoderDone = d.ended = true;
}

int64_t AudioDecoder::StatedDuration() const {
    const Impl& d = *impl_;
    if (d.input->impl().Closed()) return -1;
    const AVStream* st = d.Stream();
    int64_t end = -1;
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0) {
        const int64_t start = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
        end = ToMediaTime(start + st->duration, st->time_base);
    } else {
        const AVFormatContext* f = d.input->impl().format;
        if (f->duration == AV_NOPTS_VALUE || f->duration <= 0) return -1;
        const int64_t start = f->start_time == AV_NOPTS_VALUE ? 0 : f->start_time;
        end = ToMediaTime(start + f->duration, AV_TIME_BASE_Q);
    }
    return std::max<int64_t>(0, end - (d.haveOrigin ? d.origin : 0));
}

}  // namespace quarn
