#pragma once
// A sound decoded ahead of the mixer: a music, or a video's sound track. A thread of its own decodes
// into a small preallocated ring that the mixer pulls from on the device's thread, which therefore
// never waits for a decoder or a file. In a recorded run the main thread fills the ring before each
// mix (Prepare), so that what is mixed never depends on that thread's timing.
//
// Positions are in 100-ns units from the decoder's origin. After a seek to P the position is
// P + floor(frames taken by the mixer since x 10,000,000 / 44,100); a loop counts as a seek to 0.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/MediaDecoder.h"
#include "sound/Mixer.h"

namespace quarn {

class TDecodedSound final : public MixerSource {
public:
    // Decodes the first frames at once (FirstFrames tells how many came), attaches to the mixer
    // stopped and starts the decoding thread. With loop, the end of the data is followed, without a
    // gap, by its start.
    TDecodedSound(TMixer& mixer, std::unique_ptr<AudioDecoder> decoder, bool loop);
    ~TDecodedSound() override;
    TDecodedSound(const TDecodedSound&) = delete;
    TDecodedSound& operator=(const TDecodedSound&) = delete;

    // Main thread.
    // Frames the first decoding gave (0: nothing decodes, or the sound is empty).
    uint64_t FirstFrames() const { return firstFrames_; }
    // The error that ended decoding, if any (FFmpeg's code; 0 otherwise).
    int DecoderError();
    // Plays from the next mix on.
    void Start();
    // The next mix takes nothing; the position stays.
    void Pause();
    // Throws away what was decoded ahead and goes to position (at least 0); the run generation
    // moves on, so an end raised before is stale.
    void Seek(int64_t position);
    int64_t Position() const;
    // The length the file states, from the origin (100 ns); -1 when it states none.
    int64_t StatedDuration();
    void SetVolume(int32_t hundredthsDb);
    uint32_t Generation() const { return generation_; }
    // The end of a non-looping sound, raised (without allocating) in the mix that took its last
    // frame: true once, with the run generation it belongs to.
    bool TakeEnd(uint32_t& generation);

    // MixerSource.
    void MixInto(int64_t* acc, uint32_t frames) override;
    void Prepare(uint32_t frames) override;

    // The ring's size in frames (about 370 ms).
    static constexpr uint32_t kRingFrames = 16384;

private:
    enum class Fill { Some, Full, End };
    // One decoding step into the ring; decodeMutex_ held.
    Fill FillStep();
    void Decoding();

    TMixer& mixer_;

    // The decoder's side, under decodeMutex_ (the thread's steps, the main thread's seeks and fills).
    std::mutex decodeMutex_;
    std::condition_variable wake_;
    std::unique_ptr<AudioDecoder> decoder_;
    bool loop_;
    bool decodedAll_ = false;      // the end is in the ring
    uint64_t sinceRestart_ = 0;    // frames decoded since the start or the last loop restart
    bool quit_ = false;

    // The ring: frames [read_, written_) are ready. Single producer (whoever holds decodeMutex_),
    // single consumer (the mix, under the mixer's mutex).
    std::vector<int16_t> ring_;
    std::atomic<uint64_t> written_{0};
    std::atomic<uint64_t> read_{0};
    static constexpr uint64_t kNoEnd = UINT64_MAX;
    std::atomic<uint64_t> endAt_{kNoEnd};
    // Loop restarts: ring positions where the data starts again from its beginning.
    static constexpr uint32_t kMaxRestarts = 16;
    std::array<uint64_t, kMaxRestarts> restarts_{};
    std::atomic<uint32_t> restartHead_{0};  // consumer
    std::atomic<uint32_t> restartTail_{0};  // producer

    // The mix's side, under the mixer's mutex.
    bool playing_ = false;
    int64_t gain_ = 65536;
    int64_t positionBase_ = 0;     // the last seek's target, 0 after a loop restart
    uint64_t positionFrom_ = 0;    // ring position of that seek or restart
    uint32_t generation_ = 0;
    std::atomic<uint64_t> endEvent_{0};  // bit 32 set: an end raised, low 32 bits its generation

    uint64_t firstFrames_ = 0;
    std::thread thread_;
};

}  // namespace quarn
