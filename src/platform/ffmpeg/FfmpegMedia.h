#pragma once
// Inside the platform only: the FFmpeg objects behind MediaDecoder.h and their owners.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libavutil/avstring.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

#include "platform/MediaDecoder.h"

namespace quarn {

struct CodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

// FFmpeg's log goes to the debugger output (--debug), never to standard error. Called before any
// use of FFmpeg; later calls do nothing.
void RouteFfmpegLog();

// A new AVFrame or AVPacket; throws std::bad_alloc when FFmpeg has no memory.
FramePtr NewFrame();
PacketPtr NewPacket();

// A decoder for the stream, opened with the stream's parameters and time base; maxPixels limits
// a picture's size (0: no limit). Null with code set (an FFmpeg error code) when it cannot be had.
CodecContextPtr OpenStreamDecoder(const AVStream* stream, int64_t maxPixels, int& code);

// 100-ns units from a stream's time base, and back.
int64_t ToMediaTime(int64_t ts, AVRational timeBase);
int64_t FromMediaTime(int64_t time, AVRational timeBase);

struct MediaInput::Impl {
    ~Impl();

    std::string path;
    int fd = -1;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;

    // Reads the next packet of stream into packet; false at the end of the input or at an error
    // that ends it (error then holds its code, 0 at the end).
    bool ReadPacket(int stream, AVPacket* packet, int& error);
    // Back to the start of stream (its first packet at or before time ts, in the stream's time
    // base); when the container cannot seek there, the file is opened again. False when neither
    // works: the input is then closed (Closed()) and gives no more packets.
    bool SeekStart(int stream, int64_t ts);
    bool Closed() const { return format == nullptr; }
    // Only stream's packets are read.
    void KeepOnly(int stream);
    // False for an elementary stream without a container: what timestamps its packets carry are
    // libavformat's guesses, not the file's.
    bool Timestamped() const;

    int Open(const std::string& resolvedPath);
    void Close();
    int kept = -1;
};

}  // namespace quarn
