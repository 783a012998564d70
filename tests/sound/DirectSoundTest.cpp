// The device and its buffers: start-up on the headless device and without a sound card, the
// result texts, the buffer operations and their limits, and buffers that outlive their device.
#include "sound/DirectSound.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/TempDir.h"
#include "sound/AudioStream.h"
#include "sound/SoundSystem.h"
#include "sound/SoundTestSupport.h"
#include "sound/Wave.h"

namespace quarn::test {
namespace {

// Default options with only the headless device chosen, so no output file name is given.
TSoundOptions Headless() {
    TSoundOptions o;
    o.Headless = true;
    return o;
}

TEST(DirectSound, StartsOnTheHeadlessDeviceWithTheOutputFormat) {
    TSoundSystem system(Headless());
    RecordedMessages messages;
    TDirectSound device(system, messages);
    EXPECT_TRUE(system.HasPlayer());
    EXPECT_TRUE(device.Initialized);
    EXPECT_TRUE(messages.Texts.empty());
    EXPECT_EQ(device.ErrorText, "");
    EXPECT_EQ(device.PrimaryFormat, Cat(Fmt(1, 2, 44100, 16), Bytes{0, 0}));  // 18 bytes, block 4, 176400 a second
}

TEST(DirectSound, WithoutASoundCardReportsOnceAndRunsOnASilentClock) {
    ::setenv("SDL_AUDIODRIVER", "nonexistent", 1);
    TSoundSystem system{TSoundOptions{}};
    ::unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(system.HasPlayer());
    EXPECT_FALSE(system.DeviceError().empty());
    EXPECT_FALSE(system.Device().Real());

    RecordedMessages messages;
    TDirectSound device(system, messages);
    const std::string text = "[DirectSound] DirectSoundCreate: No sound driver is available for use.";
    EXPECT_FALSE(device.Initialized);
    EXPECT_EQ(device.ErrorText, text);
    EXPECT_EQ(messages.Texts, std::vector<std::string>{text});

    // No players; a buffer cannot be made on the device.
    TempDir dir;
    WriteBytes("a.wav", WaveFile(Fmt(1, 1, 44100, 16), Noise(200, 1)));
    // An uninitialized device gives no player and leaves no message of its own here.
    EXPECT_EQ(device.CreateAudioFileStream("a.wav"), nullptr);
    TDirectSoundBuffer buffer(device);
    const Bytes fmt = Fmt(1, 1, 44100, 16);
    EXPECT_FALSE(buffer.CreateFormatBuffer(fmt.data(), fmt.size(), 200));
    // Making a buffer on the uninitialized device leaves two more messages, in this order, after
    // the one from start-up.
    EXPECT_EQ(messages.Texts, (std::vector<std::string>{text, "[DirectSound] DirectSound not created!",
                                                        "[DirectSound] Createbuffer error!"}));

    // The clock still moves what plays on the mixer, in real time.
    VoiceDesc desc;
    // 20000 bytes of 16-bit mono is 10000 frames, more than the 100 ms the clock moves.
    desc.BufferBytes = 2 * 10000;
    desc.Format = fmt.data();
    desc.FormatSize = fmt.size();
    std::unique_ptr<MixerVoice> voice;
    ASSERT_EQ(system.Mixer().CreateVoice(desc, voice), DS_OK);
    voice->Play(false);
    system.Pump(5000);
    system.Pump(5100);
    uint32_t cursor = 0;
    voice->GetCurrentPosition(&cursor);
    // From 5000 to 5100 is 100 ms, so 4410 frames, and the cursor is 8820 bytes at 2 bytes a
    // frame.
    EXPECT_EQ(cursor, 2u * 4410);
}

TEST(DirectSound, ResultTexts) {
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "The request completed successfully."},
        {0x88780096, "The buffer memory has been lost and must be restored."},
        {0x88780078, "No sound driver is available for use."},
        {0x8007000E, "The DirectSound subsystem could not allocate sufficient memory to complete the caller\u00B4s request."},
        {0x88781161, "The object requested was not found (numerically equal to DMUS_E_NOT_FOUND)."},
        {1, "Unrecognized Error"},
        {0x88780065, "Unrecognized Error"},
    };
    // Codes from 0x80000000 up are negative as int32_t, so the cast passes them as the signed
    // results the function takes; both 1 and 0x88780065 fall through to "Unrecognized Error".
    for (auto [code, text] : cases) EXPECT_EQ(DSoundResultText(int32_t(code)), text) << std::hex << code;
}

class BufferTest : public ::testing::Test {
protected:
    // Declared before device, because device is built from system and messages.
    TSoundSystem system{Headless()};
    RecordedMessages messages;
    TDirectSound device{system, messages};
    const Bytes fmt = Fmt(1, 1, 44100, 16);

    std::vector<int16_t> Render(uint32_t frames) {
        // The mixer writes interleaved stereo, so the buffer holds two samples a frame even for a
        // mono source.
        std::vector<int16_t> out(2 * frames);
        system.Mixer().Render(out.data(), frames);
        return out;
    }
};

TEST_F(BufferTest, VolumeIsClampedAndTheSettingsReadBack) {
    TDirectSoundBuffer buffer(device);
    ASSERT_TRUE(buffer.CreateFormatBuffer(fmt.data(), fmt.size(), 400));
    buffer.SetVolume(-20000);
    // Volume is clamped to the range from -10000 to 0, at both ends.
    EXPECT_EQ(buffer.GetVolume(), -10000);
    buffer.SetVolume(500);
    EXPECT_EQ(buffer.GetVolume(), 0);
    buffer.SetPan(-2500);
    EXPECT_EQ(buffer.GetPan(), -2500);
    buffer.SetPan(20000);
    // A pan out of range is refused instead of clamped, and the previous pan is kept.
    EXPECT_EQ(buffer.LastResult, DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer.GetPan(), -2500);
    buffer.SetFrequency(22050);
    EXPECT_EQ(buffer.GetFrequency(), 22050u);
    EXPECT_EQ(buffer.Caps.BufferBytes, 400u);
    EXPECT_EQ(buffer.Caps.Flags, DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME);
    EXPECT_EQ(buffer.Format, fmt);
    EXPECT_TRUE(messages.Texts.empty());
}

TEST_F(BufferTest, OneLockAtATime) {
    TDirectSoundBuffer buffer(device);
    ASSERT_TRUE(buffer.CreateFormatBuffer(fmt.data(), fmt.size(), 400));
    uint8_t *p1, *p2, *q1 = nullptr, *q2 = nullptr;
    uint32_t l1, l2, m1 = 7, m2 = 7;
    // 200 bytes from offset 300 in a 400-byte buffer wrap: 100 bytes up to the end, then 100 bytes
    // from the start.
    ASSERT_TRUE(buffer.Lock(300, 200, p1, l1, p2, l2));
    EXPECT_EQ(l1, 100u);
    EXPECT_EQ(l2, 100u);
    // A second lock fails and writes nothing to its out parameters, so q1 and m1 keep the values
    // they had.
    EXPECT_FALSE(buffer.Lock(0, 10, q1, m1, q2, m2));
    EXPECT_EQ(q1, nullptr);
    EXPECT_EQ(m1, 7u);
    EXPECT_EQ(buffer.LockPtr1, p1);  // the first lock's record is untouched
    EXPECT_EQ(buffer.LockLen2, 100u);
    buffer.Unlock();
    buffer.Unlock();  // without a lock: nothing
    // After the unlock the buffer can be locked again.
    EXPECT_TRUE(buffer.Lock(0, 10, q1, m1, q2, m2));
    buffer.Unlock();
}

TEST_F(BufferTest, LoadsAWavePlaysItOnceAndDuplicatesIt) {
    TWave wave;
    // 600 bytes of 16-bit mono, 300 frames.
    TMemoryStream file(WaveFile(fmt, Noise(2 * 300, 2)));
    wave.LoadFromStream(file);
    TDirectSoundBuffer buffer(device);
    buffer.Assign(wave);
    ASSERT_NE(buffer.GetIBuffer(), nullptr);
    TDirectSoundBuffer copy(device);
    copy.Assign(buffer);
    ASSERT_NE(copy.GetIBuffer(), nullptr);
    // The duplicate registers with the device as a second buffer, in the order the buffers were
    // assigned.
    EXPECT_EQ(device.BufferCount(), 2);
    EXPECT_EQ(device.GetBuffer(1), &copy);

    ASSERT_TRUE(buffer.Play(false));
    buffer.GetIBuffer();
    // Each Status check comes right after a call to GetIBuffer.
    EXPECT_EQ(buffer.Status, DSBSTATUS_PLAYING);
    // 400 frames: the 300 frames of the wave, then silence, since the buffer plays once.
    const std::vector<int16_t> once = Render(400);
    const RefSound sound = MakeRefSound(RefKind::S16, 1, Bytes(wave.Data(), wave.Data() + wave.Size()));
    EXPECT_TRUE(SameSamples(RefOutput({{&sound}}, 400), once));
    buffer.GetIBuffer();
    EXPECT_EQ(buffer.Status, 0u);  // stopped at its end

    ASSERT_TRUE(copy.Play(true));  // the duplicate plays the same bytes, looping
    copy.GetIBuffer();
    EXPECT_EQ(copy.Status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    // 700 frames of a 300-frame loop: two whole passes, then 100 frames of a third.
    EXPECT_TRUE(SameSamples(RefOutput({{&sound, 44100, true}}, 700), Render(700)));
}

TEST_F(BufferTest, AssignNullAndEmptySourcesLeaveNoInterface) {
    TDirectSoundBuffer buffer(device), empty(device);
    // A null data pointer gives a buffer of the given size that holds only zeros.
    buffer.LoadFromMemory(fmt.data(), fmt.size(), nullptr, 1000);  // a silent buffer of 1000 bytes
    ASSERT_NE(buffer.GetIBuffer(), nullptr);
    EXPECT_EQ(buffer.Caps.BufferBytes, 1000u);
    buffer.Play(false);
    const std::vector<int16_t> out = Render(100);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 0; }));

    // Assigning an empty buffer leaves no interface; assigning null also clears the caps and the
    // format, and neither leaves a message.
    buffer.Assign(empty);
    EXPECT_EQ(buffer.GetIBuffer(), nullptr);
    buffer.LoadFromMemory(fmt.data(), fmt.size(), nullptr, 1000);
    buffer.Assign(nullptr);
    EXPECT_EQ(buffer.GetIBuffer(), nullptr);
    EXPECT_EQ(buffer.Caps.BufferBytes, 0u);
    EXPECT_TRUE(buffer.Format.empty());
    EXPECT_TRUE(messages.Texts.empty());

    // Operations that need the interface report its absence.
    buffer.Play(true);
    EXPECT_EQ(messages.Texts, std::vector<std::string>{"[DirectSound] DirectSound buffer not created!"});
}

TEST_F(BufferTest, AFormatTheMixerRefusesIsACreateBufferError) {
    TDirectSoundBuffer buffer(device);
    const Bytes adpcm = Fmt(2, 1, 22050, 4, 256);
    EXPECT_FALSE(buffer.CreateFormatBuffer(adpcm.data(), adpcm.size(), 1024));
    EXPECT_EQ(buffer.LastResult, DSERR_BADFORMAT);
    EXPECT_EQ(device.LastResult, DSERR_BADFORMAT);
    // Loading into a format the mixer refuses adds a second create error, then a lock error,
    // because no buffer exists to write into.
    buffer.LoadFromMemory(adpcm.data(), adpcm.size(), adpcm.data(), 16);
    EXPECT_EQ(messages.Texts, (std::vector<std::string>{"[DirectSound] Createbuffer error!", "[DirectSound] Createbuffer error!",
                                                        "[DirectSound] DirectSound cannot be locked!"}));
}

TEST(DirectSound, BuffersAndPlayersOutliveTheirDeviceDetached) {
    TempDir dir;
    WriteBytes("a.wav", WaveFile(Fmt(1, 2, 44100, 16), Noise(4 * 5000, 3)));
    TSoundSystem system(Headless());
    RecordedMessages messages;
    auto device = std::make_unique<TDirectSound>(system, messages);
    auto buffer = std::make_unique<TDirectSoundBuffer>(*device);
    const Bytes fmt = Fmt(1, 1, 44100, 16);
    buffer->LoadFromMemory(fmt.data(), fmt.size(), nullptr, 100);
    auto player = device->CreateAudioFileStream("a.wav");
    ASSERT_NE(player, nullptr);
    player->Play();
    // One voice for the loaded buffer and one for the playing stream.
    EXPECT_EQ(system.Mixer().VoiceCount(), 2u);

    // The device goes first, while the buffer and player still exist, so they are left without it.
    device.reset();
    EXPECT_EQ(system.Mixer().VoiceCount(), 0u);  // nothing of theirs is left in the mixer
    EXPECT_FALSE(player->Playing());
    player->Play();
    // With the device gone, Play leaves the player stopped.
    EXPECT_FALSE(player->Playing());
    EXPECT_EQ(buffer->GetIBuffer(), nullptr);
    // Destroying the player and buffer after their device must not touch it.
    player.reset();
    buffer.reset();
}

}  // namespace
}  // namespace quarn::test
