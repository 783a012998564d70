// Streamed waves through the headless device, as the engine drives them: a recorded run steps
// 1470 frames per frame and serves the refills right after; the output file must hold the input at
// exact offsets, and a sound must stop in the frame whose mix delivered its last sample.
#include "sound/AudioStream.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempDir.h"
#include "platform/Dialogs.h"
#include "sound/SoundSystem.h"
#include "sound/SoundTestSupport.h"

namespace quarn::test {
namespace {

// At 44100 Hz a step of 1470 frames lasts 100/3 ms, a thirtieth of a second, and a 40 ms step is
// 1764 frames; the assertion pins both so the frame arithmetic below can use the literal numbers.
constexpr uint32_t kStep = SampleFramesPerStep(100, 3);
static_assert(kStep == 1470 && SampleFramesPerStep(40) == 1764);

// Members are built in declaration order, so dir exists before system opens out.wav and device is
// built on an existing system. They are destroyed in reverse, so device goes before the system it
// refers to.
class StreamTest : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<TSoundSystem> system = std::make_unique<TSoundSystem>(TSoundOptions{true, false, "out.wav"});
    RecordedMessages messages;
    std::unique_ptr<TDirectSound> device = std::make_unique<TDirectSound>(*system, messages);

    // One recorded frame before its script hook: the clock's share of samples, then the refills.
    void Frame() {
        // Mixing comes before the refill, so samples that a refill adds in one Frame are heard in
        // the next Frame at the earliest.
        system->Advance(kStep);
        device->ServeStreamsNow();
    }
    std::unique_ptr<TAudioFileStream> Open(const std::string& name, const Bytes& file) {
        WriteBytes(name, file);
        return device->CreateAudioFileStream(name);
    }
    // Reads the whole output file each time, so the result holds every frame mixed since the
    // fixture was built, including earlier cases of the same test.
    std::vector<int16_t> Output() { return OutputSamples(ReadBytes("out.wav")); }
};

// frames of silence with samples placed at a frame offset.
std::vector<int16_t> Place(size_t frames, size_t at, const std::vector<int16_t>& samples) {
    // Example: Place(3, 1, {a,b,c,d,e,f}) gives {0,0,a,b,c,d}. The copy is cut to what fits after
    // the offset: min(6, 6 - 2) = 4 samples.
    std::vector<int16_t> out(2 * frames, 0);
    std::copy_n(samples.begin(), std::min(samples.size(), out.size() - 2 * at), out.begin() + 2 * at);
    return out;
}

std::vector<int16_t> Concat(std::vector<int16_t> a, const std::vector<int16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<int16_t> Slice(const std::vector<int16_t>& s, size_t fromFrame, size_t frames) {
    // Offsets and lengths are in stereo frames, two interleaved samples each, as the mixer writes
    // them.
    return std::vector<int16_t>(s.begin() + 2 * fromFrame, s.begin() + 2 * (fromFrame + frames));
}

// All cases mix into the same out.wav one after another, so each case compares only the part from
// its own start frame to the end of the file.
TEST_F(StreamTest, SoundsComeOutAtTheirExactOffsetAndStopInTheFrameOfTheirLastSample) {
    struct Case {
        const char* name;
        uint16_t channels, bits;
        uint32_t rate;
        RefKind kind;
        uint32_t frames;
    } cases[] = {
        {"3000 frames of 16-bit stereo", 2, 16, 44100, RefKind::S16, 3000},
        {"16-bit mono", 1, 16, 44100, RefKind::S16, 2940},  // its last sample ends a frame exactly
        {"8-bit mono", 1, 8, 44100, RefKind::U8, 5000},
        {"22050 Hz stereo", 2, 16, 22050, RefKind::S16, 1600},
        {"48000 Hz mono", 1, 16, 48000, RefKind::S16, 4000},
    };
    int started = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Length in bytes is frames × channels × bytes per sample; for example, 8-bit mono with
        // 5000 frames gives 5000 bytes.
        const Bytes data = Noise(size_t(c.frames) * c.channels * c.bits / 8, c.frames);
        auto player = Open(std::string(c.name) + ".wav", WaveFile(Fmt(1, c.channels, c.rate, c.bits), data));
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(player->HasRing());
        Frame();
        // Play comes after this case's Frame, so the sound's first sample is the first sample of
        // the next Frame and begins exactly at a step boundary.
        player->Play();  // in this frame's hook: the first sample is the next frame's first
        // started keeps the start frame of the last case, and it is checked to be positive after
        // the loop.
        const int startFrame = started = int(system->Device().FramesPulled() / kStep);
        // The last output frame that reads the sound; the frame whose mix holds it ends the sound.
        const uint64_t lastOut = (uint64_t(c.frames) * 44100 + c.rate - 1) / c.rate - 1;
        // Frame f mixes output frames (f-1)·1470 to f·1470-1. For 16-bit mono with 2940 frames,
        // lastOut is 2939, which falls in frame 2, so the sound must stop in that Frame and not
        // one later.
        const int lastFrame = int(lastOut / kStep) + 1;
        for (int f = 1; f <= lastFrame; ++f) {
            Frame();
            // The sound must play in every Frame before lastFrame and be stopped right after
            // lastFrame.
            EXPECT_EQ(player->Playing(), f < lastFrame) << "frame " << f;
        }
        EXPECT_EQ(player->Position(), int64_t(data.size()));  // at its end, where it stays
        // One more Frame after the end, so the compared part includes a step of silence after the
        // sound.
        Frame();

        const RefSound sound = MakeRefSound(c.kind, c.channels, data);
        const size_t total = system->Device().FramesPulled();
        const std::vector<int16_t> out = Output();
        ASSERT_EQ(out.size(), 2 * total);
        const size_t from = size_t(startFrame) * kStep;
        // Place pads or cuts the reference to exactly the compared length, so any trailing sample
        // or gap in the file shows up as a difference.
        EXPECT_TRUE(SameSamples(Place(total - from, 0, RefOutput({{&sound, c.rate}}, total - from)),
                                Slice(out, from, total - from)));
    }
    EXPECT_GT(started, 0);
    EXPECT_TRUE(messages.Texts.empty());
}

TEST_F(StreamTest, ASoundLongerThanTheRingPlaysWhole) {
    // Five seconds of 16-bit stereo is 4 × 44100 × 5 bytes, against a default ring of 88200
    // frames, which is two seconds at 4 bytes a frame.
    const Bytes data = Noise(4 * 44100 * 5, 1);  // 5 s against a ring of 2 s
    auto player = Open("long.wav", WaveFile(Fmt(1, 2, 44100, 16), data));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->RingSize(), 4u * 88200);
    player->Play();
    int frames = 0;
    while (player->Playing() && frames < 200) Frame(), ++frames;
    // 220500 / 1470 = 150 exactly, so the last sample is mixed in the 150th Frame and the player
    // stops there.
    EXPECT_EQ(frames, 150);  // 220500 frames end exactly with frame 150
    std::vector<int16_t> expected(data.size() / 2);
    // The file's data bytes are reinterpreted as 16-bit samples, which matches the stereo output
    // here because the source already has the output format.
    std::memcpy(expected.data(), data.data(), data.size());
    EXPECT_TRUE(SameSamples(expected, Output()));
}

TEST_F(StreamTest, ALoopedSoundRepeatsWithoutGapsAndPlaysToItsEndOnceUnlooped) {
    const Bytes data = Noise(4 * 3000, 2);
    auto player = Open("loop.wav", WaveFile(Fmt(1, 2, 44100, 16), data));
    ASSERT_NE(player, nullptr);
    player->SetLooped(true);
    player->Play();
    for (int f = 0; f < 10; ++f) Frame();
    EXPECT_TRUE(player->Playing());
    // Ten Frames are 14700 frames; 14700 % 3000 = 2700, so the cursor is at frame 2700, or byte
    // 10800.
    EXPECT_EQ(player->Position(), int64_t(4 * (10 * kStep % 3000)));
    player->SetLooped(false);  // the ring is refilled from the cursor under the new rule
    while (player->Playing()) Frame();
    Frame();

    const RefSound sound = MakeRefSound(RefKind::S16, 2, data);
    // The sound finishes the pass it is in: 14700 + 300 = 15000 frames, which is five whole passes
    // and no partial one.
    const size_t played = 10 * kStep + (3000 - 10 * kStep % 3000);
    const size_t total = system->Device().FramesPulled();
    EXPECT_TRUE(SameSamples(Place(total, 0, RefOutput({{&sound, 44100, true}}, played)), Output()));
}

TEST_F(StreamTest, StopAndPlayResumeWithNoSampleLostOrRepeated) {
    const Bytes data = Noise(4 * 44100, 3);
    auto player = Open("a.wav", WaveFile(Fmt(1, 2, 44100, 16), data));
    ASSERT_NE(player, nullptr);
    const RefSound sound = MakeRefSound(RefKind::S16, 2, data);
    const std::vector<int16_t> whole = RefOutput({{&sound}}, 44100);

    // Recorded: stopped in one frame's hook, resumed in another's.
    Frame();
    player->Play();
    Frame(), Frame(), Frame();
    player->Stop();
    // Three Frames of play mean 3 × 1470 = 4410 frames, or 17640 bytes at 4 bytes a frame.
    EXPECT_EQ(player->Position(), 4 * 3 * int64_t(kStep));
    Frame(), Frame(), Frame();
    player->Play();
    Frame(), Frame();
    player->Stop();
    // 1 silent step, 3 steps of sound, 3 silent steps while stopped, then 2 steps that resume at
    // frame 4410 with no gap and no repeat.
    std::vector<int16_t> expected = Place(kStep, 0, {});
    expected = Concat(expected, Slice(whole, 0, 3 * kStep));
    expected = Concat(expected, Place(3 * kStep, 0, {}));
    expected = Concat(expected, Slice(whole, 3 * kStep, 2 * kStep));
    EXPECT_TRUE(SameSamples(expected, Output()));
}

TEST(Stream, InRealTimeAStopBetweenRefillsResumesAtTheExactCursor) {
    TempDir dir;
    TSoundSystem system(TSoundOptions{true, false, "out.wav"});
    RecordedMessages messages;
    TDirectSound device(system, messages);
    const Bytes data = Noise(4 * 44100, 4);
    WriteBytes("a.wav", WaveFile(Fmt(1, 2, 44100, 16), data));
    auto player = device.CreateAudioFileStream("a.wav");
    ASSERT_NE(player, nullptr);
    auto loop = [&](uint32_t now) {
        system.Pump(now);
        device.ServeStreams(now);
    };
    // The first call only sets the reference time, so the 10 ms and 27 ms that follow are measured
    // from 1000.
    loop(1000);
    player->Play();
    loop(1010);  // 441 frames
    loop(1037);  // 1190.7 frames: 1190, the rest carried; the refill is not due before 1050
    player->Stop();
    // 63 ms is 2778.3 frames; with the 0.7 carried from before this makes 2779.
    loop(1100);  // 2779 frames of silence
    player->Play();
    // 200 ms from 1100 to 1300 is 8820 frames, resumed at cursor 441 + 1190 = 1631.
    loop(1160), loop(1230), loop(1300);  // 8820 frames, refilled on the way
    const RefSound sound = MakeRefSound(RefKind::S16, 2, data);
    const std::vector<int16_t> whole = RefOutput({{&sound}}, 44100);
    std::vector<int16_t> expected = Slice(whole, 0, 1631);
    expected = Concat(expected, Place(2779, 0, {}));
    expected = Concat(expected, Slice(whole, 1631, 13230 - 1631 - 2779));
    // 300 ms in total is 13230 frames: 1631 of sound, 2779 of silence and 8820 of sound, so no
    // fraction is lost over the run.
    EXPECT_EQ(system.Device().FramesPulled(), 13230u);
    EXPECT_TRUE(SameSamples(expected, OutputSamples(ReadBytes("out.wav"))));
}

TEST(Stream, InRealTimeEachRefillComesAtItsPeriod) {
    TempDir dir;
    TSoundSystem system(TSoundOptions{true, false, ""});
    RecordedMessages messages;
    TDirectSound device(system, messages);
    WriteBytes("a.wav", WaveFile(Fmt(1, 2, 44100, 16), Noise(4 * 44100, 12)));
    auto player = device.CreateAudioFileStream("a.wav");
    ASSERT_NE(player, nullptr);
    auto loop = [&](uint32_t now) {
        system.Pump(now);
        device.ServeStreams(now);
        // Position is in bytes; dividing by 4 gives stereo 16-bit frames.
        return player->Position() / 4;
    };
    loop(1000);
    player->Play();
    EXPECT_EQ(loop(1049), 0);  // the period of a 2000 ms ring is 50 ms
    // At the 50 ms refill the position jumps by 2205 frames, which is 50 ms at 44100 Hz.
    EXPECT_EQ(loop(1050), 2205);
    EXPECT_EQ(loop(1099), 2205);
    EXPECT_EQ(loop(1100), 4410);
    player->SetBufferLength(100);  // a period of 25 ms, counted from the last service
    EXPECT_EQ(loop(1124), 4410);
    // 25 ms is 1102.5 frames, rounded down to 1102, so the position is 4410 + 1102 = 5512.
    EXPECT_EQ(loop(1125), 5512);
}

TEST_F(StreamTest, AStallLongerThanTheRingHoldsOnSilenceInsteadOfReplaying) {
    const Bytes data = Noise(4 * 44100 * 4, 5);
    auto player = Open("a.wav", WaveFile(Fmt(1, 2, 44100, 16), data));
    ASSERT_NE(player, nullptr);
    player->Play();
    system->Advance(3 * 44100);  // three seconds without a refill; the ring holds two
    device->ServeStreamsNow();
    // The first service after the stall finds the cursor at the end of what the ring held, 88200
    // frames, not at 132300.
    EXPECT_EQ(player->Position(), 4 * 88200);
    system->Advance(44100);
    const RefSound sound = MakeRefSound(RefKind::S16, 2, data);
    const std::vector<int16_t> whole = RefOutput({{&sound}}, 4 * 44100);
    // Two seconds from the ring, one second of silence, then the sound goes on from frame 88200,
    // where it stopped, instead of repeating the ring.
    const std::vector<int16_t> expected =
        Concat(Concat(Slice(whole, 0, 88200), Place(44100, 0, {})), Slice(whole, 88200, 44100));
    EXPECT_TRUE(SameSamples(expected, Output()));
}

// A live source without an end: a ramp of 16-bit mono samples of which only the first Limit bytes
// exist so far.
class LiveRamp final : public TCustomWaveStream2 {
public:
    // 16-bit mono, 2 bytes a frame, so Limit counts twice the number of frames delivered so far.
    LiveRamp() { Format = Fmt(1, 1, 44100, 16); }
    int64_t GetAvailableSize() override { return std::max<int64_t>(0, Limit - Pos); }
    // A size of -1 is what marks the source as having no end here.
    int64_t GetDataSize() override { return -1; }
    // Byte k of the stream is the low byte of Value(k / 2) when k is even and the high byte when
    // it is odd, so any read boundary, even inside a frame, gives the same bytes.
    int64_t ReadData(void* buffer, int64_t count) override {
        const int64_t n = std::clamp<int64_t>(Limit - Pos, 0, count);
        for (int64_t i = 0; i < n; ++i) {
            const int16_t v = Value((Pos + i) / 2);
            static_cast<uint8_t*>(buffer)[i] = uint8_t((Pos + i) % 2 ? uint16_t(v) >> 8 : uint16_t(v) & 0xFF);
        }
        return n;
    }
    // The int16_t cast wraps the ramp once frame × 7 - 20000 goes past 32767.
    static int16_t Value(int64_t frame) { return int16_t(frame * 7 - 20000); }
    int64_t Limit = 0;
};

TEST_F(StreamTest, ALiveSourceIsPlayedAsFarAsItHasDeliveredThenWaitsForMore) {
    LiveRamp source;
    // 6000 bytes, so 3000 mono frames exist at first.
    source.Limit = 2 * 3000;
    TAudioStream player(*device);
    player.SetWaveStream(&source);
    player.Play();
    // Three Frames ask for 4410 frames: 3000 of the ramp, then 1410 of silence.
    Frame(), Frame(), Frame();  // 4410 frames asked, 3000 there
    EXPECT_TRUE(player.Playing());
    source.Limit = 2 * 20000;
    Frame();  // mixed before the refill: still nothing new
    // This refill, served after the previous Frame raised the limit, delivers frames from 3000
    // onward, so the ramp goes on here with nothing skipped.
    Frame();
    std::vector<int16_t> ramp;
    // Mono is heard on both channels, so each ramp value is pushed twice to match the stereo
    // output.
    for (uint32_t k = 0; k < 3000 + kStep; ++k) {
        const int16_t v = LiveRamp::Value(k);
        ramp.push_back(v), ramp.push_back(v);
    }
    const std::vector<int16_t> expected =
        Concat(Concat(Slice(ramp, 0, 3000), Place(4 * kStep - 3000, 0, {})), Slice(ramp, 3000, kStep));
    EXPECT_TRUE(SameSamples(expected, Output()));
}

TEST_F(StreamTest, ACutFilePlaysEveryWholeFrameItHoldsThenStops) {
    // A writer that never came back to fill in the sizes, and a file cut inside a frame.
    const Bytes data = Noise(4 * 2500 + 3, 6);
    // The data chunk claims 0xFFFFFFFF bytes but holds 10003, three bytes past the last whole
    // frame.
    auto player = Open("cut.wav", Riff({{"fmt ", Fmt(1, 2, 44100, 16)}, {"data", data, 0xFFFFFFFFu, false}}));
    ASSERT_NE(player, nullptr);
    // The size is cut to whole 4-byte frames: 2500 frames, or 10000 bytes; the three trailing
    // bytes are dropped.
    EXPECT_EQ(player->WaveStream()->GetDataSize(), 4 * 2500);
    player->Play();
    Frame();
    EXPECT_TRUE(player->Playing());
    // Play came before the first Frame here, so the second Frame mixes frames 1470 to 2939, which
    // hold the last frame, 2499.
    Frame();  // the frame that mixes frame 2499
    EXPECT_FALSE(player->Playing());
    Frame();
    const RefSound sound = MakeRefSound(RefKind::S16, 2, Bytes(data.begin(), data.end() - 3));
    // Three steps are compared against the reference made from the data without its three trailing
    // bytes.
    EXPECT_TRUE(SameSamples(RefOutput({{&sound}}, 3 * kStep), Output()));
}

TEST_F(StreamTest, DamagedAndUnplayableFilesGiveTheirMessageAndAPlayerThatNeverPlays) {
    const Bytes data = Noise(400, 7);
    const Bytes fmt = Fmt(1, 2, 44100, 16);
    // The first 14 bytes of a 16-byte format record.
    const Bytes fmt14(fmt.begin(), fmt.begin() + 14);
    struct Case {
        const char* name;
        Bytes file;
        std::vector<std::string> messages;
        bool ring;
    } cases[] = {
        {"empty file", {}, {"[DirectSound] Wave format is invalid!"}, false},
        {"format record of 14 bytes", WaveFile(fmt14, data), {"[DirectSound] Wave format is invalid!"}, false},
        {"no format", Riff({{"data", data}}), {"[DirectSound] Wave format is invalid!"}, false},
        {"0 channels", WaveFile(Fmt(1, 0, 44100, 16, 4), data), {"[DirectSound] Wave format is invalid!"}, false},
        {"rate 0", WaveFile(Fmt(1, 2, 0, 16), data), {"[DirectSound] Wave format is invalid!"}, false},
        {"0 bits", WaveFile(Fmt(1, 2, 44100, 0, 4), data), {"[DirectSound] Wave format is invalid!"}, false},
        {"block size 0", WaveFile(Fmt(1, 2, 44100, 16, 0), data), {"[DirectSound] Wave format is invalid!"}, false},
        {"ADPCM", WaveFile(Fmt(2, 1, 22050, 4, 256), data), {"[DirectSound] Createbuffer error!"}, false},
        {"mu-law", WaveFile(Fmt(7, 1, 8000, 8), data), {"[DirectSound] Createbuffer error!"}, false},
        {"three channels", WaveFile(Fmt(1, 3, 44100, 16), data), {"[DirectSound] Createbuffer error!"}, false},
        {"block size not channels x bytes", WaveFile(Fmt(1, 2, 44100, 16, 6), data),
         {"[DirectSound] Createbuffer error!"}, false},
        {"12-bit samples", WaveFile(Fmt(1, 1, 44100, 12, 2), data), {"[DirectSound] Createbuffer error!"}, false},
        {"64-bit float", WaveFile(Fmt(3, 1, 44100, 64), data), {"[DirectSound] Createbuffer error!"}, false},
        {"rate 99", WaveFile(Fmt(1, 1, 99, 16), data), {"[DirectSound] Createbuffer error!"}, false},
        {"rate 200001", WaveFile(Fmt(1, 1, 200001, 16), data), {"[DirectSound] Createbuffer error!"}, false},
        {"extensible with an unknown subformat", WaveFile(ExtensibleFmt(2, 44100, 16, 2), data),
         {"[DirectSound] Createbuffer error!"}, false},
        {"wrong magic, still played", Riff({{"fmt ", Fmt(1, 2, 44100, 16)}, {"data", data}}, "RIFF", "WAVX"),
         {"[DirectSound] Wave is invalid!"}, true},
        {"empty data chunk", WaveFile(Fmt(1, 2, 44100, 16), {}), {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Texts.clear();
        // Each case writes over the same file name, and the player is reset at the end of each
        // pass before the next write.
        auto player = Open("damaged.wav", c.file);
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(messages.Texts, c.messages);
        EXPECT_EQ(player->HasRing(), c.ring);
        player->Play();
        // A player plays only when it has a ring and some data; the empty data chunk gets a ring
        // but stays stopped, while a wrong magic gives a message and still plays.
        EXPECT_EQ(player->Playing(), c.ring && !c.file.empty() && player->GetWaveSize() > 0);
        Frame();
        player.reset();
    }
}

TEST_F(StreamTest, FilesThatCannotBeReadRaiseAndMissingOnesGiveNoPlayer) {
    // A missing file gives no player and no message, unlike the two unreadable files that follow.
    EXPECT_EQ(device->CreateAudioFileStream("missing.wav"), nullptr);
    const std::pair<const char*, Bytes> raising[] = {
        {"five bytes", Bytes{'R', 'I', 'F', 'F', 0}},
        {"format chunk of 2 GiB", Riff({{"fmt ", Fmt(1, 2, 44100, 16), 0x80000000u}})},
    };
    for (const auto& [name, file] : raising) {
        SCOPED_TRACE(name);
        WriteBytes("bad.wav", file);
        try {
            device->CreateAudioFileStream("bad.wav");
            ADD_FAILURE() << "no exception";
        } catch (const StreamReadError& e) {
            EXPECT_STREQ(e.what(), "Stream read error");
        }
    }
    EXPECT_TRUE(messages.Texts.empty());
}

TEST_F(StreamTest, AFailingRefillStopsItsPlayerOnlyAndPlayGoesOn) {
    // Three seconds, so a single ring of two seconds cannot hold it all and a later refill must
    // read the file again.
    auto failing = Open("a.wav", WaveFile(Fmt(1, 2, 44100, 16), Noise(4 * 44100 * 3, 8)));
    auto other = Open("b.wav", WaveFile(Fmt(1, 2, 44100, 16), Noise(4 * 44100, 9)));
    failing->Play();
    other->Play();
    Frame();
    // Cut to the 44-byte header and 1000 data bytes, so the refill in the next Frame reads past
    // the new end.
    std::filesystem::resize_file("a.wav", 44 + 1000);  // the rest of the file is gone
    SetDebugOutputEnabled(true);
    ::testing::internal::CaptureStderr();
    Frame();
    const std::string debug = ::testing::internal::GetCapturedStderr();
    SetDebugOutputEnabled(false);
    // With debug output on, the failed refill writes its error text exactly once.
    EXPECT_EQ(debug, "Stream read error\n");
    EXPECT_FALSE(failing->Playing());
    EXPECT_TRUE(other->Playing());
    // Another Frame after the failure: the failure does not spread to other players in later
    // Frames.
    Frame();
    EXPECT_TRUE(other->Playing());
}

TEST_F(StreamTest, PositionsRingsAndIdleCalls) {
    const Bytes fmt8 = Fmt(1, 1, 22050, 8);
    auto player = Open("a.wav", WaveFile(Fmt(1, 2, 44100, 16), Noise(4 * 1000, 10)));
    ASSERT_NE(player, nullptr);
    player->SetPosition(1 << 20);
    // Clamped to the start of the last whole frame: 1000 frames, so byte 3996.
    EXPECT_EQ(player->Position(), 4 * 999);  // the last whole frame
    player->SetPosition(-7);
    EXPECT_EQ(player->Position(), 0);
    player->SetPosition(4 * 10 + 3);
    // Rounded down to a frame boundary: 43 bytes becomes 40.
    EXPECT_EQ(player->Position(), 4 * 10);
    player->Stop();  // stopped: nothing
    player->Play();
    player->Play();  // playing: nothing
    EXPECT_TRUE(player->Playing());

    auto small = Open("b.wav", WaveFile(fmt8, Noise(1000, 11)));
    small->SetBufferLength(5);
    // 5 ms is raised to 10 ms; at 22050 Hz, 8-bit mono, 10 ms is 220.5 bytes, so the ring holds
    // 220.
    EXPECT_EQ(small->BufferLength(), 10);
    EXPECT_EQ(small->RingSize(), 220u);
    small->SetVolume(-300);
    small->SetBufferLength(20);  // rebuilt with its settings
    // 20 ms is 441 bytes, and the volume set before the rebuild is kept.
    EXPECT_EQ(small->RingSize(), 441u);
    EXPECT_EQ(small->GetVolume(), -300);

    TAudioFileStream bare(*device);
    bare.Play();
    bare.SetPosition(0);
    EXPECT_EQ(bare.GetFormat(), nullptr);
    // The messages hold exactly three copies of the not-set text and nothing else, so no earlier
    // step in this test left a message.
    EXPECT_EQ(messages.Texts, std::vector<std::string>(3, "[DirectSound] WaveStream not set!"));
}

}  // namespace
}  // namespace quarn::test
