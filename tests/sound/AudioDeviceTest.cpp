// The audio devices: the headless one's WAV output (header, sizes kept current, files that cannot
// be written), its real-time reckoning, and the SDL one pulling on its own thread.
#include "platform/AudioDevice.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "support/TempDir.h"
#include "platform/Clock.h"
#include "sound/AudioStream.h"
#include "sound/SoundSystem.h"
#include "sound/SoundTestSupport.h"

namespace quarn::test {
namespace {

// Counts what it is asked for and fills a ramp, so that order and continuity show in the file.
class RampSource final : public AudioSource {
public:
    void Render(int16_t* out, uint32_t frames) override {
        for (uint32_t i = 0; i < 2 * frames; ++i) out[i] = int16_t(next_++);
        frames_ += frames;
        calls_++;
        lastFrames_ = frames;
        thread_ = std::this_thread::get_id();
    }
    std::atomic<uint64_t> frames_{0};
    std::atomic<int> calls_{0};
    std::atomic<uint32_t> lastFrames_{0};
    std::thread::id thread_;

private:
    uint16_t next_ = 0;
};

uint32_t Get32(const Bytes& b, size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24; }

TEST(HeadlessAudioDevice, WritesACanonicalWavWhoseSizesFollowEveryStep) {
    TempDir dir;
    RampSource source;
    std::string error;
    auto device = AudioDevice::OpenHeadless(source, "out.wav", error);
    ASSERT_NE(device, nullptr) << error;
    EXPECT_FALSE(device->Real());
    const Bytes header = Cat(Cat(ToBytes("RIFF"), {36, 0, 0, 0}),
                             Cat(Cat(ToBytes("WAVEfmt "), {16, 0, 0, 0}), Cat(Fmt(1, 2, 44100, 16), Cat(ToBytes("data"), {0, 0, 0, 0}))));
    EXPECT_EQ(ReadBytes("out.wav"), header);  // complete before the first sample

    for (uint32_t step : {1470u, 0u, 2500u}) {
        device->Advance(step);
        const Bytes file = ReadBytes("out.wav");
        const uint32_t data = uint32_t(file.size() - 44);
        EXPECT_EQ(Get32(file, 4), 36 + data);
        EXPECT_EQ(Get32(file, 40), data);
    }
    const std::vector<int16_t> samples = OutputSamples(ReadBytes("out.wav"));
    ASSERT_EQ(samples.size(), 2u * 3970);
    for (size_t i = 0; i < samples.size(); ++i) ASSERT_EQ(uint16_t(samples[i]), uint16_t(i)) << i;
    EXPECT_EQ(device->FramesPulled(), 3970u);
}

TEST(HeadlessAudioDevice, RealTimeIsReckonedWithoutDriftAndAStallIsCapped) {
    RampSource source;
    std::string error;
    auto device = AudioDevice::OpenHeadless(source, "", error);
    ASSERT_NE(device, nullptr);
    uint32_t now = 0xFFFFFF00u;  // the millisecond clock wraps on the way
    device->Pump(now);
    EXPECT_EQ(source.frames_, 0u);
    for (uint32_t step : {7u, 13u, 33u, 1u, 16u, 17u, 0u, 33u}) {
        for (int i = 0; i < 8; ++i) device->Pump(now += step);
    }
    EXPECT_EQ(now - 0xFFFFFF00u, 960u);
    EXPECT_EQ(source.frames_, 960u * 441 / 10);  // 42336, with no fraction lost
    device->Pump(now += 10000);                  // a stall of ten seconds counts as 250 ms
    EXPECT_EQ(source.frames_, 42336u + 11025);
    EXPECT_EQ(device->FramesPulled(), source.frames_);
}

TEST(HeadlessAudioDevice, AFileThatCannotBeCreatedIsRefusedByName) {
    RampSource source;
    std::string error;
    EXPECT_EQ(AudioDevice::OpenHeadless(source, "/nonexistent-folder/out.wav", error), nullptr);
    EXPECT_NE(error.find("/nonexistent-folder/out.wav"), std::string::npos) << error;
    try {
        TSoundSystem system(TSoundOptions{true, false, "/nonexistent-folder/out.wav"});
        ADD_FAILURE() << "no exception";
    } catch (const SoundOutputError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent-folder/out.wav"), std::string::npos);
    }
}

// Exits 3 after printing the error that Advance raised once the file may not grow past limit bytes.
[[noreturn]] void AdvancePastAFileSizeLimit(AudioDevice& device, rlim_t limit) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit size{limit, limit};
    setrlimit(RLIMIT_FSIZE, &size);
    try {
        device.Advance(44100);
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        std::exit(3);
    }
    std::exit(0);
}

TEST(HeadlessAudioDevice, AWriteThatFailsLaterRaisesNamingTheFile) {
    TempDir dir;
    RampSource source;
    std::string error;
    auto device = AudioDevice::OpenHeadless(source, "out.wav", error);
    ASSERT_NE(device, nullptr);
    device->Advance(1000);
    // In a child: a file size limit makes the next writes fail.
    EXPECT_EXIT(AdvancePastAFileSizeLimit(*device, 8000), ::testing::ExitedWithCode(3),
                "Cannot write the sound output file out.wav");
}

TEST(SdlAudioDevice, PullsWholeBuffersOnItsOwnThreadUntilClosed) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    RampSource source;
    std::string error;
    auto device = AudioDevice::OpenSdl(source, error);
    ::unsetenv("SDL_AUDIODRIVER");
    ASSERT_NE(device, nullptr) << error;
    EXPECT_TRUE(device->Real());
    device->Pump(0);
    device->Pump(1000);
    device->Advance(1470);  // neither pulls: the card does
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (source.calls_ < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(source.calls_, 3);
    EXPECT_EQ(source.lastFrames_, 1024u);
    device.reset();  // returns after the last call
    EXPECT_NE(source.thread_, std::this_thread::get_id());
    const int calls = source.calls_;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(source.calls_, calls);
}

// The mixer on SDL's thread while the main thread refills: a streamed wave plays to its end and
// stops itself, as it would with a sound card.
TEST(SdlAudioDevice, AStreamedWavePlaysToItsEndWhileTheCardPullsOnItsThread) {
    TempDir dir;
    WriteBytes("a.wav", WaveFile(Fmt(1, 2, 22050, 16), Noise(4 * 11025, 1)));  // half a second
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    TSoundSystem system{TSoundOptions{}};
    ::unsetenv("SDL_AUDIODRIVER");
    ASSERT_TRUE(system.HasPlayer()) << system.DeviceError();
    ASSERT_TRUE(system.Device().Real());
    RecordedMessages messages;
    TDirectSound device(system, messages);
    auto player = device.CreateAudioFileStream("a.wav");
    ASSERT_NE(player, nullptr);
    player->SetBufferLength(100);  // a small ring, refilled every 25 ms
    player->Play();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (player->Playing() && std::chrono::steady_clock::now() < deadline) {
        system.Pump(TickMs());
        device.ServeStreams(TickMs());
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    EXPECT_FALSE(player->Playing());
    EXPECT_EQ(player->Position(), 4 * 11025);
    EXPECT_TRUE(messages.Texts.empty());
}

}  // namespace
}  // namespace quarn::test
