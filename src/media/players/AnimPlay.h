#pragma once
// The video player: a video file played inside the 2D picture. Each engine frame UpdateFrame shows
// the newest frame whose time has come, converted to the display's format by the row converters
// and stretched into a rectangle of the target it is given (the work
// buffer); the video's sound track plays on the mixer.
//
// Timing (what makes recorded runs exact): the stream time comes from the engine clock, not from
// the decoder or the sound card. While running it is base + (Time - run start) x 10,000 in 100-ns
// units; Stop keeps it; Load, the rewind at the end and a loop start it again at 0. A frame is shown
// once its time (see VideoDecoder) is at most the stream time; the video ends when the stream time
// reaches the last frame's time plus its duration.
//
// Failures are reported ("VT AnimPlay" box, "[TVTAnimPlay] " log line, Ok cleared, ErrorText) and
// play goes on without the part that failed.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/OffscreenSurface.h"
#include "graphics/PixelFormat.h"
#include "graphics/Rect.h"
#include "media/players/MediaMessages.h"
#include "platform/Tracked.h"
#include "platform/VTObject.h"

namespace quarn {

class TMixer;
class TDecodedSound;
class VideoDecoder;
class BgrConverter;

// The engine clock: its Time in milliseconds (32 bits, wrapping).
using EngineClock = std::function<int32_t()>;

class TVTAnimPlay : public TVTObject, public Tracked {
public:
    // display: the display's format and size (its pixels are not used: UpdateFrame is given the
    // target). mixer: the sound device's mixer when the engine has a working one (the sound track
    // is played then), else null. clock: the engine's Time. mixer must outlive the player.
    TVTAnimPlay(const SurfaceView& display, TMixer* mixer, EngineClock clock,
                MediaMessages& messages = PlatformMediaMessages());
    ~TVTAnimPlay() override;
    TVTAnimPlay(const TVTAnimPlay&) = delete;
    TVTAnimPlay& operator=(const TVTAnimPlay&) = delete;

    // Opens fileName (the script's text, Windows-1250, found through ResolveScriptPath), stopped
    // at time 0 with its first frame ready. A player already loaded is reset first. A file that
    // does not exist gives no message and no video. Width or Height 0: the video's own size;
    // FullScreen: the whole display.
    void Load(const std::string& fileName, int32_t x, int32_t y, bool fullScreen, bool loop, int32_t volume,
              int32_t width, int32_t height, bool freeAtEnd);
    // Starts or continues (the sound from the next mix). Nothing without an opened video.
    void Run();
    // Stops at the current stream time (the sound pauses).
    void Stop();
    // Running: brings the frame due at the current stream time and draws it into target (15 and
    // 16 bits only, clipped to target), then handles the end (loop: again from 0; otherwise stop,
    // then rewind or, with FreeAtEnd, reset). False when not running.
    bool UpdateFrame(const SurfaceView& target);
    // The stream time (100 ns); the largest value when no video is open, so that a wait for a
    // stream time never hangs on a video that is not there.
    int64_t GetTime() const;
    // Releases the video and its sound; the last frame's surface stays until the next Load.
    void Reset();
    // Moves the destination rectangle's top-left corner.
    void MoveTo(int32_t x, int32_t y);

    bool Running() const { return Running_; }
    // A video is open (Run can start it).
    bool Opened() const { return video_ != nullptr; }
    // The video's sound track plays on the mixer.
    bool HasSound() const { return sound_ != nullptr; }

    static constexpr int64_t kNoStreamTime = INT64_MAX;

    const bool WithAudio;
    std::string FileName;
    int32_t X = 0, Y = 0;
    int32_t DisplayWidth = 0, DisplayHeight = 0;
    bool FullScreen = false;
    bool Loop = false;
    bool FreeAtEnd = false;
    int32_t Volume = 0;
    int32_t VideoWidth = 0, VideoHeight = 0;
    TRect SrcRect, DstRect;
    // The current frame in the display's format.
    std::unique_ptr<TVTOffscreenSurface> Surface;

private:
    void OpenFile();
    void AddSound(const std::string& path);
    void Report(const std::string& message, int code);
    int64_t StreamTime() const;
    void ShowCurrentFrame();
    void AtEnd();
    void Rewind();

    const PixelFormat format_;  // the display's
    const int32_t displayWidth_, displayHeight_;
    TMixer* mixer_;
    EngineClock clock_;
    MediaMessages& messages_;

    std::unique_ptr<VideoDecoder> video_;
    std::unique_ptr<BgrConverter> converter_;
    std::unique_ptr<TDecodedSound> sound_;
    std::vector<uint8_t> bgr_;  // the current frame as 24-bit rows, before the row converters

    bool Running_ = false;
    int64_t base_ = 0;        // stream time at the last run start (or stop)
    uint32_t runStart_ = 0;   // engine time of the last run start
    bool haveNext_ = false;   // the decoder holds the frame after the current one
    bool decodedAll_ = false; // the decoder has no frame after the current one
};

}  // namespace quarn
