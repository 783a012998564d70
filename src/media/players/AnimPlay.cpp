/*
 * Plays a video file. OpenFile decodes the first frame, sizes the surfaces and attaches a
 * separately decoded sound track. Run and Stop move a stream time derived from the engine clock,
 * and UpdateFrame advances the decoder to that time and stretches the current frame into the
 * target. The decoder, converter and sound are shared state: Reset releases them and Rewind
 * restarts them. Each failure is reported and leaves only that part out.
 */
#include "media/players/AnimPlay.h"

#include "graphics/RowConverters.h"
#include "graphics/Stretch.h"
#include "media/players/DecodedSound.h"
#include "media/picture/PictureLimits.h"
#include "platform/MediaDecoder.h"
#include "platform/ResolvePath.h"
#include "platform/Cp1250.h"

namespace quarn {
namespace {

const char* const kFormatFailed = "[AnimPlay] Error during getting Media Stream Format.";
const char* const kSampleFailed = "[AnimPlay] Error during creating DirectDraw stream sample.";
const char* const kSoundFailed = "[AnimPlay] Error during adding primary audio stream.";

constexpr int64_t kUnitsPerMs = kMediaTimeUnits / 1000;

}  // namespace

// A sound track is attempted only when a mixer is given.
TVTAnimPlay::TVTAnimPlay(const SurfaceView& display, TMixer* mixer, EngineClock clock, MediaMessages& messages)
    : WithAudio(mixer != nullptr),
      format_(display.Format),
      displayWidth_(display.Width),
      displayHeight_(display.Height),
      mixer_(mixer), clock_(std::move(clock)), messages_(messages) {}

TVTAnimPlay::~TVTAnimPlay() { Reset(); }

void TVTAnimPlay::Report(const std::string& message, int code) {
    // A code of 0 adds no error text, only a trailing space.
    const std::string text = message + " " + (code != 0 ? MediaErrorText(code) : std::string());
    Fail(text);
    messages_.Report("VT AnimPlay", "[TVTAnimPlay] ", text, Cp1250ToUtf8(FileName));
}

void TVTAnimPlay::Load(const std::string& fileName, int32_t x, int32_t y, bool fullScreen, bool loop, int32_t volume,
                       int32_t width, int32_t height, bool freeAtEnd) {
    FreeAtEnd = freeAtEnd;
    Volume = volume;
    // Reset stops a running video. base_ is zeroed after it because Stop stores the old stream
    // time there.
    Reset();
    FileName = fileName;
    FullScreen = fullScreen;
    X = fullScreen ? 0 : x;
    Y = fullScreen ? 0 : y;
    DisplayWidth = width;
    DisplayHeight = height;
    Loop = loop;
    base_ = 0;
    OpenFile();
}

void TVTAnimPlay::OpenFile() {
    const std::string path = ResolveScriptPath(FileName);
    if (!FileExists(path)) return;  // no message, no frames
    int code = 0;
    std::unique_ptr<MediaInput> input = MediaInput::Open(path, code);
    // Each failure returns with video_ still null, so Run and UpdateFrame do nothing for this
    // file.
    if (!input) return Report("[AnimPlay] Error during opening file: " + Cp1250ToUtf8(FileName), code);
    const int stream = input->BestVideoStream();
    if (stream < 0) return Report(kFormatFailed, stream);
    int width = 0, height = 0;
    input->VideoSize(stream, width, height);
    // A damaged header must not make us allocate whatever it says.
    if (!PictureSizeAllowed(width, height)) return Report(kFormatFailed, 0);
    std::unique_ptr<VideoDecoder> video = VideoDecoder::Open(std::move(input), stream, kMaxPicturePixels, code);
    if (!video) return Report(kFormatFailed, code);
    // The first frame: the format the converter starts from, and the origin of the sound track.
    if (!video->DecodeNext()) return Report(kFormatFailed, video->Error());
    // Taking the first frame makes it current, with no frame held ahead; haveNext_ is cleared
    // below.
    video->TakeNext();

    VideoWidth = width;
    VideoHeight = height;
    if (FullScreen) {
        DisplayWidth = displayWidth_;
        DisplayHeight = displayHeight_;
    } else {
        if (DisplayWidth == 0) DisplayWidth = VideoWidth;
        if (DisplayHeight == 0) DisplayHeight = VideoHeight;
    }
    // The surface has the video's size in the display's format. Scaling to DstRect happens only
    // when drawing.
    Surface = MakeOffscreenSurface(VideoWidth, VideoHeight, format_);
    bgr_.assign(size_t(VideoWidth) * VideoHeight * 3, 0);
    SrcRect = TRect{0, 0, VideoWidth, VideoHeight};
    DstRect = TRect{X, Y, X + DisplayWidth, Y + DisplayHeight};
    converter_ = BgrConverter::Create(*video, VideoWidth, VideoHeight);
    if (!converter_) return Report(kSampleFailed, 0);
    // video_ is set only once the converter exists, so Opened is true only for a video that can be
    // shown. AddSound reads video_ for its origin.
    video_ = std::move(video);
    haveNext_ = decodedAll_ = false;
    ShowCurrentFrame();
    if (WithAudio) AddSound(path);
}

void TVTAnimPlay::AddSound(const std::string& path) {
    int code = 0;
    // The file is opened a second time so the audio decoder has its own input, separate from the
    // video's.
    std::unique_ptr<MediaInput> input = MediaInput::Open(path, code);
    if (!input) return Report(kSoundFailed, code);
    const int stream = input->BestAudioStream();
    if (stream == MediaErrorStreamNotFound()) return;  // a video without sound plays silently
    if (stream < 0) return Report(kSoundFailed, stream);
    std::unique_ptr<AudioDecoder> decoder = AudioDecoder::Open(std::move(input), stream, code);
    if (!decoder) return Report(kSoundFailed, code);
    // The sound starts where the pictures start: earlier samples are dropped, a later start is
    // preceded by silence.
    decoder->SetOrigin(video_->Origin());
    sound_ = std::make_unique<TDecodedSound>(*mixer_, std::move(decoder), false);
    // A track that gave no first frames and reports an error is dropped, and the video plays on
    // silent.
    if (sound_->FirstFrames() == 0 && sound_->DecoderError() != 0) {
        const int error = sound_->DecoderError();
        sound_.reset();
        return Report(kSoundFailed, error);
    }
    sound_->SetVolume(Volume);
}

void TVTAnimPlay::Run() {
    if (Running_ || !video_) return;
    // Only the clock reading is stored. base_ still holds the stream time reached at the last
    // stop.
    runStart_ = uint32_t(clock_());
    Running_ = true;
    if (sound_) sound_->Start();
}

void TVTAnimPlay::Stop() {
    if (!Running_) return;
    // StreamTime must be read before Running_ is cleared; otherwise it would return the old base_.
    base_ = StreamTime();
    Running_ = false;
    if (sound_) sound_->Pause();
}

int64_t TVTAnimPlay::StreamTime() const {
    if (!Running_) return base_;
    // The unsigned difference survives the 32-bit clock wrapping: a start of 0xFFFFFFF0 and a
    // reading of 0x10 give 32 ms.
    return base_ + int64_t(uint32_t(clock_()) - runStart_) * kUnitsPerMs;
}

int64_t TVTAnimPlay::GetTime() const { return video_ ? StreamTime() : kNoStreamTime; }

void TVTAnimPlay::ShowCurrentFrame() {
    // A failed conversion leaves the surface holding the previous frame.
    if (!converter_->Convert(*video_, bgr_.data(), VideoWidth * 3)) return;
    SurfaceView rows;
    rows.Width = VideoWidth;
    rows.Height = VideoHeight;
    rows.Pitch = VideoWidth * 3;
    rows.Pixels = bgr_.data();
    rows.Format = PixelFormat::Bgr24();
    ConvertPicture(rows, Surface->Pixels.data(), Surface->Desc.Format.BitsPerPixel);
}

bool TVTAnimPlay::UpdateFrame(const SurfaceView& target) {
    if (!Running_) return false;
    const int64_t now = StreamTime();
    bool changed = false;
    // The decoder is kept one frame ahead. That frame is taken once its time is at most now, and
    // the loop stops at a frame still in the future or when none is left.
    for (;;) {
        if (!haveNext_) {
            if (decodedAll_ || !video_->DecodeNext()) {
                decodedAll_ = true;
                break;
            }
            haveNext_ = true;
        }
        if (video_->NextTime() > now) break;
        // Frames overtaken within one engine frame are decoded but never converted.
        video_->TakeNext();
        haveNext_ = false;
        changed = true;
    }
    if (changed) ShowCurrentFrame();
    // The surface is stretched on every call, whether or not the frame changed.
    StretchSurfaceInto(target, Surface->Desc, SrcRect, DstRect);
    // The end comes only when no frame is left and the stream time has passed the last frame's
    // end.
    if (decodedAll_ && now >= video_->End()) AtEnd();
    return true;
}

void TVTAnimPlay::AtEnd() {
    // Looping keeps Running_ set, so Rewind restarts the stream time at 0 and starts the sound
    // again.
    if (Loop) return Rewind();  // Running stays set
    // Stop comes first, so Rewind leaves the video stopped at time 0 with its sound paused.
    Stop();
    if (FreeAtEnd)
        Reset();
    else
        Rewind();
}

void TVTAnimPlay::Rewind() {
    video_->Rewind();
    haveNext_ = decodedAll_ = false;
    base_ = 0;
    // While running, the stream time counts again from 0 from this clock reading.
    runStart_ = uint32_t(clock_());
    if (sound_) {
        sound_->Seek(0);
        if (Running_) sound_->Start();  // a sound track that had ended plays again with the loop
    }
}

void TVTAnimPlay::Reset() {
    // Stop runs first, so Running_ is cleared before the decoder is released. Surface is kept.
    Stop();
    sound_.reset();
    converter_.reset();
    video_.reset();
}

void TVTAnimPlay::MoveTo(int32_t x, int32_t y) {
    X = x;
    Y = y;
    // The rectangle keeps the current display size.
    DstRect = TRect{X, Y, X + DisplayWidth, Y + DisplayHeight};
}

}  // namespace quarn
