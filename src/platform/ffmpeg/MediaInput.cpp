// A media file read through our own callbacks, its stream choice, and FFmpeg's log.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/Dialogs.h"
#include "platform/ffmpeg/FfmpegMedia.h"

namespace quarn {
namespace {

constexpr int kIoBufferSize = 32768;

// The containers a presentation plays. Everything that opens other files (playlists, manifests,
// concatenation lists, image sequences), captures devices or runs filter graphs stays out.
constexpr const char* kAcceptedFormats =
    "aac,ac3,aiff,amr,ape,asf,au,avi,bink,binka,caf,cavsvideo,dirac,dts,dv,eac3,flac,flic,flv,gif,h261,h263,"
    "h264,hevc,ivf,libgme,libopenmpt,m4v,matroska,mjpeg,mlp,mov,mp3,mpc,mpc8,mpeg,mpegts,mpegvideo,mxf,nut,nuv,"
    "ogg,rm,roq,smk,tak,truehd,tta,vc1,voc,w64,wav,wv,xwma,yuv4mpegpipe";

// FFmpeg's log goes to the debugger output, never to standard error.
void LogToDebugOutput(void* object, int level, const char* format, va_list args) {
    if (level > av_log_get_level()) return;
    char line[1024];
    int printPrefix = 1;
    av_log_format_line2(object, level, format, args, line, sizeof line, &printPrefix);
    size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
    if (n > 0) DebugOutput(line);
}

int ReadCallback(void* opaque, uint8_t* buffer, int size) {
    auto* impl = static_cast<MediaInput::Impl*>(opaque);
    for (;;) {
        const ssize_t n = ::read(impl->fd, buffer, size_t(size));
        if (n > 0) return int(n);
        if (n == 0) return AVERROR_EOF;
        if (errno != EINTR) return AVERROR(errno);
    }
}

int64_t SeekCallback(void* opaque, int64_t offset, int whence) {
    auto* impl = static_cast<MediaInput::Impl*>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat st;
        return ::fstat(impl->fd, &st) == 0 ? int64_t(st.st_size) : AVERROR(errno);
    }
    whence &= ~AVSEEK_FORCE;
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return AVERROR(EINVAL);
    const off_t at = ::lseek(impl->fd, off_t(offset), whence);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

// A container that names another file gets nothing: no nested open ever succeeds.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

bool IsCoverArt(const AVStream* st) { return (st->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0; }

bool HasDecoder(const AVStream* st) { return avcodec_find_decoder(st->codecpar->codec_id) != nullptr; }

}  // namespace

void RouteFfmpegLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(LogToDebugOutput); });
}

FramePtr NewFrame() {
    AVFrame* f = av_frame_alloc();
    if (!f) throw std::bad_alloc();
    return FramePtr(f);
}

PacketPtr NewPacket() {
    AVPacket* p = av_packet_alloc();
    if (!p) throw std::bad_alloc();
    return PacketPtr(p);
}

int64_t ToMediaTime(int64_t ts, AVRational timeBase) { return av_rescale_q(ts, timeBase, AVRational{1, int(kMediaTimeUnits)}); }

int64_t FromMediaTime(int64_t time, AVRational timeBase) {
    return av_rescale_q(time, AVRational{1, int(kMediaTimeUnits)}, timeBase);
}

std::string MediaErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE * 4] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

int MediaErrorStreamNotFound() { return AVERROR_STREAM_NOT_FOUND; }

// ---- MediaInput::Impl

MediaInput::Impl::~Impl() { Close(); }

void MediaInput::Impl::Close() {
    if (format) avformat_close_input(&format);
    if (io) {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
    if (fd >= 0) ::close(fd);
    fd = -1;
}

int MediaInput::Impl::Open(const std::string& resolvedPath) {
    RouteFfmpegLog();
    path = resolvedPath;
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return AVERROR(errno);
    struct stat st;
    if (::fstat(fd, &st) != 0) return AVERROR(errno);
    if (!S_ISREG(st.st_mode)) return AVERROR(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);

    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    if (!buffer) return AVERROR(ENOMEM);
    io = avio_alloc_context(buffer, kIoBufferSize, 0, this, ReadCallback, nullptr, SeekCallback);
    if (!io) {
        av_free(buffer);
        return AVERROR(ENOMEM);
    }
    format = avformat_alloc_context();
    if (!format) return AVERROR(ENOMEM);
    format->pb = io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->io_open = RefuseNestedOpen;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", kAcceptedFormats, 0);
    av_dict_set(&options, "protocol_whitelist", "none", 0);
    // The name only helps probing by its extension: the bytes come from our callbacks.
    int r = avformat_open_input(&format, path.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (r < 0) return r;  // the context has been freed
    r = avformat_find_stream_info(format, nullptr);
    if (r < 0) return r;
    if (kept >= 0) KeepOnly(kept);
    return 0;
}

void MediaInput::Impl::KeepOnly(int stream) {
    kept = stream;
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = int(i) == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
}

bool MediaInput::Impl::Timestamped() const {
    // Raw video streams: a guess is a frame late after the first picture of an MPEG stream with
    // B-frames, so their frames are counted instead.
    return av_match_list(format->iformat->name, "cavsvideo,dirac,h261,h263,h264,hevc,m4v,mjpeg,mpegvideo,vc1",
                         ',') <= 0;
}

bool MediaInput::Impl::ReadPacket(int stream, AVPacket* packet, int& error) {
    error = 0;
    if (Closed()) return false;
    for (;;) {
        av_packet_unref(packet);
        const int r = av_read_frame(format, packet);
        if (r < 0) {
            if (r != AVERROR_EOF) error = r;
            return false;
        }
        // An empty packet (a dropped frame of some containers) would read as the end of the
        // stream to the decoder: there is nothing in it to decode anyway.
        if (packet->stream_index == stream && packet->size > 0) return true;
    }
}

bool MediaInput::Impl::SeekStart(int stream, int64_t ts) {
    if (av_seek_frame(format, stream, ts, AVSEEK_FLAG_BACKWARD) >= 0) return true;
    if (avformat_seek_file(format, stream, INT64_MIN, ts, ts, 0) >= 0) return true;
    // Some containers cannot seek at all: reading them again from the start is the way back.
    Close();
    if (Open(path) >= 0) return true;
    Close();
    return false;
}

// ---- MediaInput

MediaInput::MediaInput(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MediaInput::~MediaInput() = default;

std::unique_ptr<MediaInput> MediaInput::Open(const std::string& path, int& code) {
    auto impl = std::make_unique<Impl>();
    code = impl->Open(path);
    if (code < 0) return nullptr;
    return std::unique_ptr<MediaInput>(new MediaInput(std::move(impl)));
}

int MediaInput::BestAudioStream() const {
    const AVCodec* decoder = nullptr;  // asked for, so that a stream without one is not chosen
    return av_find_best_stream(impl_->format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
}

int MediaInput::BestVideoStream() const {
    AVFormatContext* f = impl_->format;
    const AVCodec* decoder = nullptr;
    const int best = av_find_best_stream(f, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (best >= 0 && !IsCoverArt(f->streams[best])) return best;
    // The best may be a still picture (an album's cover): take the first moving one instead.
    bool any = false;
    for (unsigned i = 0; i < f->nb_streams; ++i) {
        const AVStream* st = f->streams[i];
        if (st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || IsCoverArt(st)) continue;
        any = true;
        if (HasDecoder(st)) return int(i);
    }
    return any ? AVERROR_DECODER_NOT_FOUND : AVERROR_STREAM_NOT_FOUND;
}

void MediaInput::VideoSize(int stream, int& width, int& height) const {
    const AVCodecParameters* p = impl_->format->streams[stream]->codecpar;
    width = p->width;
    height = p->height;
}

CodecContextPtr OpenStreamDecoder(const AVStream* stream, int64_t maxPixels, int& code) {
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder) {
        code = AVERROR_DECODER_NOT_FOUND;
        return nullptr;
    }
    CodecContextPtr codec(avcodec_alloc_context3(decoder));
    if (!codec) {
        code = AVERROR(ENOMEM);
        return nullptr;
    }
    code = avcodec_parameters_to_context(codec.get(), stream->codecpar);
    if (code >= 0) {
        codec->pkt_timebase = stream->time_base;
        if (maxPixels > 0) codec->max_pixels = maxPixels;
        code = avcodec_open2(codec.get(), decoder, nullptr);
    }
    if (code < 0) return nullptr;
    return codec;
}

}  // namespace quarn
