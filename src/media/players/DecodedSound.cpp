#include "media/players/DecodedSound.h"

#include <algorithm>
#include <chrono>

namespace quarn {
namespace {

// Frames decoded per step: small enough that a seek never waits long for the thread's step.
constexpr uint32_t kStepFrames = 2048;
// How often the thread looks whether the mixer has made room.
constexpr auto kPollPeriod = std::chrono::milliseconds(10);
constexpr uint64_t kEndRaised = uint64_t(1) << 32;

}  // namespace

TDecodedSound::TDecodedSound(TMixer& mixer, std::unique_ptr<AudioDecoder> decoder, bool loop)
    : mixer_(mixer), decoder_(std::move(decoder)), loop_(loop), ring_(size_t(kRingFrames) * 2) {
    {
        std::lock_guard lock(decodeMutex_);
        FillStep();
        firstFrames_ = written_.load();
    }
    mixer_.AttachSource(*this);
    thread_ = std::thread([this] { Decoding(); });
}

TDecodedSound::~TDecodedSound() {
    mixer_.DetachSource(*this);  // no mix uses the ring from here on
    {
        std::lock_guard lock(decodeMutex_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

TDecodedSound::Fill TDecodedSound::FillStep() {
    if (decodedAll_) return Fill::End;
    const uint64_t w = written_.load(std::memory_order_relaxed);
    const uint64_t room = kRingFrames - (w - read_.load(std::memory_order_acquire));
    if (room == 0) return Fill::Full;
    const uint32_t at = uint32_t(w % kRingFrames);
    const uint32_t want = uint32_t(std::min<uint64_t>({room, kRingFrames - at, kStepFrames}));
    const uint32_t got = decoder_->Read(ring_.data() + 2 * size_t(at), want);
    if (got > 0) {
        written_.store(w + got, std::memory_order_release);
        sinceRestart_ += got;
    }
    if (got == want) return Fill::Some;
    // The data has ended. A loop starts again at once (unless a whole pass gave nothing, which
    // would loop for ever on silence); otherwise the ring knows where its end is.
    if (loop_ && sinceRestart_ > 0) {
        const uint32_t tail = restartTail_.load(std::memory_order_relaxed);
        if (tail - restartHead_.load(std::memory_order_acquire) == kMaxRestarts) return Fill::Full;
        restarts_[tail % kMaxRestarts] = w + got;
        restartTail_.store(tail + 1, std::memory_order_release);
        decoder_->Seek(0);
        sinceRestart_ = 0;
        return Fill::Some;
    }
    decodedAll_ = true;
    endAt_.store(w + got, std::memory_order_release);
    return Fill::End;
}

void TDecodedSound::Decoding() {
    std::unique_lock lock(decodeMutex_);
    while (!quit_) {
        switch (FillStep()) {
            case Fill::Some:
                // Let a waiting seek or fill in between two steps.
                lock.unlock();
                std::this_thread::yield();
                lock.lock();
                break;
            case Fill::Full:
                wake_.wait_for(lock, kPollPeriod);  // the mixer makes room without telling
                break;
            case Fill::End:
                wake_.wait(lock);  // until a seek or the end of the sound
                break;
        }
    }
}

void TDecodedSound::Prepare(uint32_t frames) {
    {
        auto mix = mixer_.Lock();
        if (!playing_) return;
    }
    std::lock_guard lock(decodeMutex_);
    // One frame more than the mix takes, so that a sound ending exactly there is known to end.
    while (written_.load(std::memory_order_relaxed) - read_.load(std::memory_order_acquire) <= frames &&
           FillStep() == Fill::Some) {
    }
}

void TDecodedSound::MixInto(int64_t* acc, uint32_t frames) {
    if (!playing_) return;
    const uint64_t w = written_.load(std::memory_order_acquire);
    uint64_t r = read_.load(std::memory_order_relaxed);
    const uint32_t n = uint32_t(std::min<uint64_t>(frames, w - r));
    uint32_t head = restartHead_.load(std::memory_order_relaxed);
    const uint32_t tail = restartTail_.load(std::memory_order_acquire);
    const int64_t gain = gain_;
    uint32_t k = 0;
    for (;;) {
        // A loop restart that the read position has reached starts the position anew.
        while (head != tail && restarts_[head % kMaxRestarts] <= r) {
            positionBase_ = 0;
            positionFrom_ = restarts_[head % kMaxRestarts];
            ++head;
        }
        if (k == n) break;
        uint32_t run = n - k;
        if (head != tail) run = uint32_t(std::min<uint64_t>(run, restarts_[head % kMaxRestarts] - r));
        const uint32_t at = uint32_t(r % kRingFrames);
        run = std::min(run, kRingFrames - at);
        const int16_t* s = ring_.data() + 2 * size_t(at);
        int64_t* a = acc + 2 * size_t(k);
        for (uint32_t i = 0; i < 2 * run; ++i) a[i] += s[i] * gain;
        r += run;
        k += run;
    }
    restartHead_.store(head, std::memory_order_release);
    read_.store(r, std::memory_order_release);
    if (r == endAt_.load(std::memory_order_acquire)) {
        playing_ = false;
        endEvent_.store(kEndRaised | generation_, std::memory_order_release);
    }
}

void TDecodedSound::Start() {
    auto mix = mixer_.Lock();
    playing_ = true;
}

void TDecodedSound::Pause() {
    auto mix = mixer_.Lock();
    playing_ = false;
}

void TDecodedSound::Seek(int64_t position) {
    position = std::max<int64_t>(0, position);
    std::lock_guard lock(decodeMutex_);
    {
        auto mix = mixer_.Lock();
        written_.store(0);
        read_.store(0);
        endAt_.store(kNoEnd);
        restartHead_.store(0);
        restartTail_.store(0);
        positionBase_ = position;
        positionFrom_ = 0;
        ++generation_;
    }
    decoder_->Seek(position);
    decodedAll_ = false;
    sinceRestart_ = 0;
    wake_.notify_all();
}

int64_t TDecodedSound::Position() const {
    auto mix = mixer_.Lock();
    const uint64_t taken = read_.load(std::memory_order_relaxed) - positionFrom_;
    return positionBase_ + int64_t(taken * uint64_t(kMediaTimeUnits) / kAudioRate);
}

int64_t TDecodedSound::StatedDuration() {
    std::lock_guard lock(decodeMutex_);
    return decoder_->StatedDuration();
}

int TDecodedSound::DecoderError() {
    std::lock_guard lock(decodeMutex_);
    return decoder_->Error();
}

void TDecodedSound::SetVolume(int32_t hundredthsDb) {
    auto mix = mixer_.Lock();
    gain_ = MixerGain(std::clamp(hundredthsDb, -10000, 0));
}

bool TDecodedSound::TakeEnd(uint32_t& generation) {
    const uint64_t event = endEvent_.exchange(0, std::memory_order_acq_rel);
    if (!(event & kEndRaised)) return false;
    generation = uint32_t(event);
    return true;
}

}  // namespace quarn
