// Video export through libavcodec and libavformat: the encoders, the colour and sound conversion,
// and the file written through our own descriptor.
#include "platform/VideoEncoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
}

#include "platform/AudioDevice.h"
#include "platform/BoundedQueue.h"
#include "platform/GccFalsePositive.h"
#include "platform/ffmpeg/FfmpegMedia.h"

namespace quarn {
namespace {

constexpr int kIoBufferSize = 1 << 16;
// Sample frames per encoded sound frame for encoders that take any size (FLAC says its own).
constexpr int kVariableAudioFrame = 4096;
// Threads of each video encoder: a fixed number, not the machine's cores, since x264's frame
// threads and VP9's tiles and row threads shape the stream, which should not depend on the machine
// it was made on. Four: on two cores, as fast as any count tried, and room for more cores.
constexpr int kVideoThreads = 4;
// Converted pictures and stretches of sound on their way to the encoding thread: how far play may
// run ahead of the encoders.
constexpr size_t kQueuedJobs = 16;

using Options = std::vector<std::pair<const char*, const char*>>;

struct CodecChoice {
    const char* Name;     // the FFmpeg encoder
    const char* Label;    // for messages
    Options Settings;     // private options, each of which the encoder must know
    int64_t BitRate = 0;  // 0: the settings choose the quality
};

// What a kind of file is made of.
struct FileKind {
    const char* Muxer;
    CodecChoice Video;
    CodecChoice Audio;
    AVPixelFormat PixelFormat;  // what the video encoder is given
};

const FileKind kMp4{"mp4",
                    {"libx264", "H.264", {{"preset", "medium"}, {"crf", "18"}}},
                    {"aac", "AAC", {}, 192000},
                    AV_PIX_FMT_YUV420P};
const FileKind kWebM{"webm",
                     {"libvpx-vp9",
                      "VP9",
                      // Two tile columns (the most 640 pixels allow) and rows of blocks in parallel.
                      {{"deadline", "good"}, {"cpu-used", "4"}, {"crf", "32"}, {"row-mt", "1"}, {"tile-columns", "1"}}},
                     {"libopus", "Opus", {}, 128000},
                     AV_PIX_FMT_YUV420P};
const FileKind kMkv{"matroska", kMp4.Video, {"flac", "FLAC", {}}, AV_PIX_FMT_YUV420P};
// Every frame a key frame, with checksums per slice: a damaged file loses one frame, not all. The
// small context model: the large one is 15 % slower for 2 % less size.
// GCC 12 takes the copied settings of kMkv for uninitialised in the static initialiser.
QUARN_GCC_FALSE_POSITIVE_BEGIN("-Wmaybe-uninitialized")
const FileKind kLossless{"matroska",
                         {"ffv1",
                          "FFV1",
                          {{"level", "3"}, {"coder", "range_def"}, {"context", "0"}, {"slicecrc", "1"}}},
                         kMkv.Audio,
                         AV_PIX_FMT_BGR0};
QUARN_GCC_FALSE_POSITIVE_END

// The kind the name asks for; null with error set otherwise.
const FileKind* KindFor(const std::string& path, bool lossless, std::string& error) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    std::string ext;
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ext = path.substr(dot);
    for (char& c : ext) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lossless) {
        if (ext == ".mkv") return &kLossless;
        error = "a lossless export is a Matroska file: the name must end in .mkv, not \"" + path + "\"";
        return nullptr;
    }
    if (ext == ".mp4") return &kMp4;
    if (ext == ".webm") return &kWebM;
    if (ext == ".mkv") return &kMkv;
    error = "the name must end in .mp4, .webm or .mkv, not \"" + path + "\"";
    return nullptr;
}

int WriteCallback(void* opaque, uint8_t* buffer, int size) {
    const int fd = *static_cast<int*>(opaque);
    int done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, buffer + done, size_t(size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return AVERROR(n == 0 ? ENOSPC : errno);
        done += int(n);
    }
    return done;
}

int64_t SeekCallback(void* opaque, int64_t offset, int whence) {
    const int fd = *static_cast<int*>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat st;
        return ::fstat(fd, &st) == 0 ? int64_t(st.st_size) : AVERROR(errno);
    }
    whence &= ~AVSEEK_FORCE;
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return AVERROR(EINVAL);
    const off_t at = ::lseek(fd, off_t(offset), whence);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

struct ScalerFree {
    void operator()(SwsContext* c) const { sws_freeContext(c); }
};
struct ResamplerFree {
    void operator()(SwrContext* c) const { swr_free(&c); }
};
struct FifoFree {
    void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};
struct DictionaryFree {
    void operator()(AVDictionary* d) const { av_dict_free(&d); }
};

AVPixelFormat SourceFormat(const PixelFormat& format) {
    if (format == PixelFormat::Bgr24()) return AV_PIX_FMT_BGR24;
    if (format == PixelFormat::Xrgb8888()) return AV_PIX_FMT_BGR0;
    throw std::invalid_argument("a video frame must have 24-bit or 32-bit pixels");
}

// The encoder's own sample rate: 44100 Hz when it takes it, otherwise the lowest it takes above.
int SampleRateFor(const AVCodec* codec) {
    if (!codec->supported_samplerates) return int(kAudioRate);
    int best = 0;
    for (const int* r = codec->supported_samplerates; *r; ++r) {
        if (*r == int(kAudioRate)) return *r;
        if (*r > int(kAudioRate) && (best == 0 || *r < best)) best = *r;
    }
    return best != 0 ? best : codec->supported_samplerates[0];
}

// 16-bit when the encoder takes it (no conversion at all), otherwise its first format.
AVSampleFormat SampleFormatFor(const AVCodec* codec) {
    if (!codec->sample_fmts) return AV_SAMPLE_FMT_S16;
    for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == AV_SAMPLE_FMT_S16) return *f;
    return codec->sample_fmts[0];
}

}  // namespace

struct VideoEncoder::Impl {
    std::string path;
    const FileKind* kind = nullptr;
    int fd = -1;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;

    CodecContextPtr video, audio;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    std::unique_ptr<SwsContext, ScalerFree> scaler;
    AVPixelFormat scalerSource = AV_PIX_FMT_NONE;
    std::unique_ptr<SwrContext, ResamplerFree> resampler;
    std::unique_ptr<AVAudioFifo, FifoFree> fifo;
    FramePtr picture, sound, converted;
    PacketPtr packet;
    int audioFrameSize = 0;

    std::vector<int16_t> pending;  // sound that came before the first frame
    int sourceWidth = 0, sourceHeight = 0;
    uint32_t duration = 0;
    uint32_t frames = 0;
    uint64_t samplesIn = 0;
    int64_t videoPts = 0, audioPts = 0;
    bool started = false;
    bool finished = false;

    // A copy of a frame's rows, as large as the coded picture.
    struct Rows {
        std::vector<uint8_t> Bytes;
        int Pitch = 0;
        AVPixelFormat Format = AV_PIX_FMT_NONE;
    };
    // From the first frame on, the player's thread copies each picture and hands it over with the
    // sound, in the order played, to the encoding thread, which alone converts and encodes them and
    // writes the file until Finish takes the encoders back.
    using Job = std::variant<Rows, std::vector<int16_t>>;
    BoundedQueue<Job> queue{kQueuedJobs};
    // Copies encoded, back for the next frames: no new memory to clear and map for each frame. A copy
    // is made only when none is here, so there are never more than the queue, the player's thread
    // and the encoding thread hold, and putting one back never waits.
    BoundedQueue<std::vector<uint8_t>> spareRows{kQueuedJobs + 2};
    std::thread worker;
    std::exception_ptr failure;  // what ended the encoding thread early

    ~Impl() {
        StopWorker();
        video.reset();
        audio.reset();
        if (format) avformat_free_context(format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        if (fd >= 0) ::close(fd);
    }

    [[noreturn]] void Fail(const std::string& what, int code) const {
        throw std::runtime_error("Cannot write the video file " + path + ": " + what + ": " + MediaErrorText(code));
    }

    void CheckWritten() const {
        if (io->error < 0) Fail("writing", io->error);
    }

    CodecContextPtr OpenEncoder(const CodecChoice& choice, int threads,
                                const std::function<void(AVCodecContext&)>& setUp) {
        const AVCodec* codec = avcodec_find_encoder_by_name(choice.Name);
        CodecContextPtr ctx(avcodec_alloc_context3(codec));
        if (!ctx) throw std::bad_alloc();
        ctx->thread_count = threads;
        ctx->flags |= AV_CODEC_FLAG_BITEXACT;
        if (format->oformat->flags & AVFMT_GLOBALHEADER) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ctx->bit_rate = choice.BitRate;
        setUp(*ctx);
        AVDictionary* options = nullptr;
        for (const auto& [key, value] : choice.Settings) av_dict_set(&options, key, value, 0);
        const int r = avcodec_open2(ctx.get(), codec, &options);
        std::unique_ptr<AVDictionary, DictionaryFree> unused(options);
        if (r < 0) Fail(std::string("the ") + choice.Label + " encoder (" + choice.Name + ") does not start", r);
        if (const AVDictionaryEntry* e = av_dict_get(unused.get(), "", nullptr, AV_DICT_IGNORE_SUFFIX))
            Fail(std::string("the ") + choice.Name + " encoder has no option " + e->key, AVERROR(EINVAL));
        return ctx;
    }

    AVStream* AddStream(const AVCodecContext& ctx) {
        AVStream* st = avformat_new_stream(format, nullptr);
        if (!st) throw std::bad_alloc();
        st->time_base = ctx.time_base;
        const int r = avcodec_parameters_from_context(st->codecpar, &ctx);
        if (r < 0) Fail("stream parameters", r);
        return st;
    }

    bool Subsampled() const { return kind->PixelFormat == AV_PIX_FMT_YUV420P; }

    void Start(int width, int height, uint32_t frameDuration) {
        sourceWidth = width;
        sourceHeight = height;
        duration = frameDuration;
        // 4:2:0 needs an even size; the last column or row is repeated to make it.
        const int codedWidth = Subsampled() ? (width + 1) & ~1 : width;
        const int codedHeight = Subsampled() ? (height + 1) & ~1 : height;
        AVRational frameTime{};
        av_reduce(&frameTime.num, &frameTime.den, duration, kAudioRate, 1 << 30);

        video = OpenEncoder(kind->Video, kVideoThreads, [&](AVCodecContext& c) {
            c.width = codedWidth;
            c.height = codedHeight;
            c.pix_fmt = kind->PixelFormat;
            c.time_base = frameTime;
            c.framerate = av_inv_q(frameTime);
            c.sample_aspect_ratio = AVRational{1, 1};
            if (Subsampled()) {
                c.color_range = AVCOL_RANGE_MPEG;
                c.colorspace = AVCOL_SPC_BT709;
                c.color_primaries = AVCOL_PRI_BT709;
                c.color_trc = AVCOL_TRC_BT709;
            } else {
                c.colorspace = AVCOL_SPC_RGB;
                c.gop_size = 1;
            }
        });
        const AVCodec* audioCodec = avcodec_find_encoder_by_name(kind->Audio.Name);
        audio = OpenEncoder(kind->Audio, 1, [&](AVCodecContext& c) {
            c.sample_rate = SampleRateFor(audioCodec);
            c.sample_fmt = SampleFormatFor(audioCodec);
            c.ch_layout = AV_CHANNEL_LAYOUT_STEREO;
            c.time_base = AVRational{1, c.sample_rate};
        });
        videoStream = AddStream(*video);
        videoStream->avg_frame_rate = video->framerate;
        audioStream = AddStream(*audio);
        int r = avformat_write_header(format, nullptr);
        if (r < 0) Fail("the file's header", r);
        CheckWritten();

        picture = NewFrame();
        picture->format = video->pix_fmt;
        picture->width = codedWidth;
        picture->height = codedHeight;
        if ((r = av_frame_get_buffer(picture.get(), 0)) < 0) Fail("a picture buffer", r);

        const bool variable = (audio->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) || audio->frame_size <= 0;
        audioFrameSize = variable ? kVariableAudioFrame : audio->frame_size;
        sound = NewFrame();
        sound->format = audio->sample_fmt;
        sound->sample_rate = audio->sample_rate;
        if ((r = av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout)) < 0) Fail("a sound buffer", r);
        sound->nb_samples = audioFrameSize;
        if ((r = av_frame_get_buffer(sound.get(), 0)) < 0) Fail("a sound buffer", r);
        fifo.reset(av_audio_fifo_alloc(audio->sample_fmt, audio->ch_layout.nb_channels, 2 * audioFrameSize));
        if (!fifo) throw std::bad_alloc();

        SwrContext* swr = nullptr;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        r = swr_alloc_set_opts2(&swr, &audio->ch_layout, audio->sample_fmt, audio->sample_rate, &stereo,
                                AV_SAMPLE_FMT_S16, int(kAudioRate), 0, nullptr);
        resampler.reset(swr);
        if (r < 0 || (r = swr_init(resampler.get())) < 0) Fail("the sound conversion", r);
        converted = NewFrame();

        started = true;
        const std::vector<int16_t> early = std::move(pending);
        pending.clear();
        if (!early.empty()) Convert(early.data(), uint32_t(early.size() / kAudioChannels));
        worker = std::thread([this] { Work(); });
    }

    // The encoding thread: each job in turn, until the queue is closed and empty or a job fails.
    void Work() {
        try {
            for (Job job; queue.Pop(job);) {
                if (Rows* rows = std::get_if<Rows>(&job)) {
                    EncodePicture(*rows);
                    spareRows.Push(std::move(rows->Bytes));
                } else {
                    const auto& samples = std::get<std::vector<int16_t>>(job);
                    Convert(samples.data(), uint32_t(samples.size() / kAudioChannels));
                }
            }
        } catch (...) {
            failure = std::current_exception();
            queue.Close();  // the player's next hand-over fails, and rethrows this
        }
    }

    void HandOver(Job job) {
        if (queue.Push(std::move(job))) return;
        StopWorker();
        std::rethrow_exception(failure);
    }

    // Waits for the encoding thread to do what it was given; the encoders are this thread's again.
    void StopWorker() {
        if (!worker.joinable()) return;
        queue.Close();
        worker.join();
    }

    // The scaler for this source format, made again only when the format changes.
    SwsContext* ScalerFor(AVPixelFormat source) {
        if (scaler && scalerSource == source) return scaler.get();
        const int w = video->width, h = video->height;
        if (Subsampled()) {
            const int flags = SWS_BICUBIC | SWS_ACCURATE_RND | SWS_BITEXACT | SWS_FULL_CHR_H_INP;
            scaler.reset(sws_getContext(w, h, source, w, h, video->pix_fmt, flags, nullptr, nullptr, nullptr));
            if (scaler) {
                const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
                // RGB in full range to BT.709 YUV in limited range; brightness, contrast and
                // saturation left as they are.
                sws_setColorspaceDetails(scaler.get(), bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
            }
        } else {
            // Same size and the same bytes per channel: a plain repacking.
            scaler.reset(sws_getContext(w, h, source, w, h, video->pix_fmt, SWS_POINT | SWS_BITEXACT, nullptr,
                                        nullptr, nullptr));
        }
        if (!scaler) Fail("the colour conversion", AVERROR(EINVAL));
        scalerSource = source;
        return scaler.get();
    }

    void Encode(AVCodecContext& ctx, AVStream& st, const AVFrame* frame) {
        int r = avcodec_send_frame(&ctx, frame);
        if (r < 0) Fail("encoding", r);
        for (;;) {
            r = avcodec_receive_packet(&ctx, packet.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) break;
            if (r < 0) Fail("encoding", r);
            av_packet_rescale_ts(packet.get(), ctx.time_base, st.time_base);
            packet->stream_index = st.index;
            if ((r = av_interleaved_write_frame(format, packet.get())) < 0) Fail("writing", r);
        }
        CheckWritten();
    }

    void AddFrame(const SurfaceView& pic, uint32_t frameDuration) {
        if (finished) throw std::logic_error("a frame after the video file was finished");
        const AVPixelFormat source = SourceFormat(pic.Format);
        if (!started) Start(pic.Width, pic.Height, frameDuration);
        if (pic.Width != sourceWidth || pic.Height != sourceHeight)
            throw std::runtime_error("Cannot write the video file " + path + ": the picture changed size from " +
                                     std::to_string(sourceWidth) + " x " + std::to_string(sourceHeight));
        // The copy is as large as the coded picture: an odd width or height repeats its last column
        // or row.
        const size_t bpp = size_t(pic.Format.BytesPerPixel);
        const size_t rowBytes = size_t(pic.Width) * bpp, pitch = size_t(video->width) * bpp;
        Rows rows{{}, int(pitch), source};
        spareRows.TryPop(rows.Bytes);
        rows.Bytes.resize(pitch * size_t(video->height));
        for (int y = 0; y < video->height; ++y) {
            uint8_t* to = rows.Bytes.data() + size_t(y) * pitch;
            std::memcpy(to, pic.Row(std::min(y, pic.Height - 1)), rowBytes);
            if (pitch > rowBytes) std::memcpy(to + rowBytes, to + rowBytes - bpp, bpp);
        }
        ++frames;
        HandOver(std::move(rows));
    }

    // On the encoding thread: the next picture, converted to what the encoder takes.
    void EncodePicture(const Rows& rows) {
        const int r = av_frame_make_writable(picture.get());
        if (r < 0) Fail("a picture buffer", r);
        const uint8_t* data = rows.Bytes.data();
        sws_scale(ScalerFor(rows.Format), &data, &rows.Pitch, 0, video->height, picture->data, picture->linesize);
        picture->pts = videoPts++;
        Encode(*video, *videoStream, picture.get());
    }

    void AddSamples(const int16_t* samples, uint32_t n) {
        if (finished) throw std::logic_error("sound after the video file was finished");
        samplesIn += n;
        const int16_t* end = samples + size_t(n) * kAudioChannels;
        if (!started)
            pending.insert(pending.end(), samples, end);
        else
            HandOver(std::vector<int16_t>(samples, end));
    }

    // Converts n stereo frames (none: what the resampler still holds) into the encoder's format and
    // encodes every whole sound frame.
    void Convert(const int16_t* samples, uint32_t n) {
        const int room = swr_get_out_samples(resampler.get(), int(n));
        if (room > 0 && room > converted->nb_samples) {
            av_frame_unref(converted.get());
            converted->format = audio->sample_fmt;
            converted->nb_samples = room;
            int r = av_channel_layout_copy(&converted->ch_layout, &audio->ch_layout);
            if (r < 0 || (r = av_frame_get_buffer(converted.get(), 0)) < 0) Fail("a sound buffer", r);
        }
        const uint8_t* in[] = {reinterpret_cast<const uint8_t*>(samples)};
        const int got = swr_convert(resampler.get(), converted->extended_data, converted->nb_samples,
                                    n ? in : nullptr, int(n));
        if (got < 0) Fail("the sound conversion", got);
        if (got > 0 && av_audio_fifo_write(fifo.get(), reinterpret_cast<void**>(converted->extended_data), got) < got)
            throw std::bad_alloc();
        while (av_audio_fifo_size(fifo.get()) >= audioFrameSize) EncodeSound(audioFrameSize);
    }

    // Encodes the next n frames of the queue (fewer than it holds: silence after them).
    void EncodeSound(int n) {
        int r = av_frame_make_writable(sound.get());
        if (r < 0) Fail("a sound buffer", r);
        sound->nb_samples = n;
        const int got = av_audio_fifo_read(fifo.get(), reinterpret_cast<void**>(sound->extended_data), n);
        if (got < n)
            av_samples_set_silence(sound->extended_data, got, n - got, audio->ch_layout.nb_channels, audio->sample_fmt);
        sound->pts = audioPts;
        audioPts += n;
        Encode(*audio, *audioStream, sound.get());
    }

    bool Finish() {
        if (finished) return started;
        finished = true;
        if (!started) return false;
        StopWorker();
        if (failure) std::rethrow_exception(failure);
        // The sound as long as the pictures at least.
        const uint64_t wanted = uint64_t(frames) * duration;
        const std::vector<int16_t> silence(size_t(1024) * kAudioChannels, 0);
        while (samplesIn < wanted) {
            const uint32_t n = uint32_t(std::min<uint64_t>(1024, wanted - samplesIn));
            samplesIn += n;
            Convert(silence.data(), n);
        }
        Convert(nullptr, 0);
        if (const int rest = av_audio_fifo_size(fifo.get()); rest > 0) {
            const bool shortLast = audio->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
            EncodeSound(shortLast ? rest : audioFrameSize);
        }
        Encode(*audio, *audioStream, nullptr);
        Encode(*video, *videoStream, nullptr);
        int r = av_write_trailer(format);
        if (r < 0) Fail("the end of the file", r);
        avio_flush(io);
        CheckWritten();
        r = ::close(fd);
        fd = -1;
        if (r != 0) Fail("closing", AVERROR(errno));
        return true;
    }
};

std::unique_ptr<VideoEncoder> VideoEncoder::Create(const std::string& path, bool lossless, std::string& error) {
    RouteFfmpegLog();
    const FileKind* kind = KindFor(path, lossless, error);
    if (!kind) return nullptr;
    for (const CodecChoice* c : {&kind->Video, &kind->Audio}) {
        if (!avcodec_find_encoder_by_name(c->Name)) {
            error = std::string("this FFmpeg has no ") + c->Label + " encoder (" + c->Name + "), which \"" + path +
                    "\" needs";
            return nullptr;
        }
    }
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->kind = kind;
    impl->fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (impl->fd < 0) {
        error = "cannot create \"" + path + "\": " + std::strerror(errno);
        return nullptr;
    }
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    if (!buffer) throw std::bad_alloc();
    impl->io = avio_alloc_context(buffer, kIoBufferSize, 1, &impl->fd, nullptr, WriteCallback, SeekCallback);
    if (!impl->io) {
        av_free(buffer);
        throw std::bad_alloc();
    }
    const int r = avformat_alloc_output_context2(&impl->format, nullptr, kind->Muxer, path.c_str());
    if (r < 0 || !impl->format) {
        error = "no " + std::string(kind->Muxer) + " writer in this FFmpeg: " + MediaErrorText(r);
        return nullptr;
    }
    impl->format->pb = impl->io;
    // No time stamp, no random identifier, no version string: the same input, the same bytes.
    impl->format->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_BITEXACT;
    impl->packet = NewPacket();
    return std::unique_ptr<VideoEncoder>(new VideoEncoder(std::move(impl)));
}

VideoEncoder::VideoEncoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

VideoEncoder::~VideoEncoder() {
    try {
        impl_->Finish();
    } catch (const std::exception&) {
        // Ending anyway: what could be written has been.
    }
}

void VideoEncoder::AddFrame(const SurfaceView& picture, uint32_t duration) { impl_->AddFrame(picture, duration); }
void VideoEncoder::AddSamples(const int16_t* samples, uint32_t frames) { impl_->AddSamples(samples, frames); }
bool VideoEncoder::Finish() { return impl_->Finish(); }
uint32_t VideoEncoder::Frames() const { return impl_->frames; }
const std::string& VideoEncoder::Path() const { return impl_->path; }

}  // namespace quarn
