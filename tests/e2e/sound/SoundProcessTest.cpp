// Wave sounds played by the player as a process: headless, recorded, with the mixed sound written
// by --audio-out and compared sample for sample with what the mixer's formulas give, placed at the
// frames the script's commands start and stop them in.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "sound/SoundTestSupport.h"
#include "support/Files.h"
#include "support/Player.h"
#include "support/Process.h"
#include "support/TempDir.h"
#include "support/XvfbSession.h"

namespace quarn::test {
namespace {

// Sample frames per recorded frame of the 2D engine (100/3 ms at 44100 Hz).
constexpr size_t kStep = 1470;

struct Fixture {
    RefKind Kind;
    int Channels;
    uint32_t Rate;
    size_t Frames;
};

Bytes SampleBytes(const Fixture& f, uint32_t seed) {
    return Noise(f.Frames * size_t(RefBytes(f.Kind)) * size_t(f.Channels), seed);
}

Bytes WaveOf(const Fixture& f, const Bytes& samples) {
    return WaveFile(Fmt(1, uint16_t(f.Channels), f.Rate, uint16_t(RefBytes(f.Kind) * 8)), samples);
}

// Output frames a sound of n source frames at rate takes at 44100 Hz.
size_t OutputFrames(size_t n, uint32_t rate) { return (n * 44100 + rate - 1) / rate; }

// The frame (1-based) whose mix delivers output frame `out`.
size_t FrameOf(size_t out) { return out / kStep + 1; }

PlayerResult Play(const std::string& script) {
    WriteText("s.qrn", script);
    return RunPlayer({"--headless", "--capture", "--audio-out", "out.wav", "--frames", "3000", "s.qrn"});
}

TEST(SoundProcess, AWavePlaysSampleForSampleFromTheFrameThatStartsItToTheFrameOfItsLastSample) {
    const Fixture cases[] = {
        {RefKind::S16, 2, 44100, 3000},    // shorter than a frame's share twice over
        {RefKind::S16, 1, 44100, 3000},    // mono feeds both sides
        {RefKind::U8, 2, 44100, 2000},     // 8-bit
        {RefKind::S16, 1, 22050, 4000},    // resampled up
        {RefKind::S16, 2, 48000, 5000},    // resampled down
        {RefKind::S16, 2, 44100, 220500},  // 5 s: longer than the 2 s ring
    };
    for (const Fixture& f : cases) {
        SCOPED_TRACE(std::to_string(int(f.Kind)) + " " + std::to_string(f.Channels) + " ch " +
                     std::to_string(f.Rate) + " Hz " + std::to_string(f.Frames));
        TempDir dir;
        const Bytes samples = SampleBytes(f, 7);
        WriteBytes("a.wav", WaveOf(f, samples));
        const PlayerResult r = Play("CREATESOUND(SND,a.wav,FALSE,NOLOOPED)\nPLAYSOUND(SND)\nWAITFOR(SND)\nQUIT\n");
        ASSERT_EQ(r.ExitCode, 0) << r.Ending() << r.Err;
        // Started by a command of frame 1: its first sample is output frame 1470. WAITFOR ends in
        // the frame that mixed its last sample, and QUIT in that frame ends play.
        const size_t last = kStep + OutputFrames(f.Frames, f.Rate) - 1;
        const size_t frames = FrameOf(last);
        EXPECT_EQ(r.Frames.size(), frames);
        const RefSound sound = MakeRefSound(f.Kind, f.Channels, samples);
        const std::vector<int16_t> expected = RefOutput({{&sound, f.Rate, false, 0, 0, 0, kStep}}, frames * kStep);
        EXPECT_TRUE(SameSamples(expected, OutputSamples(ReadBytes("out.wav"))));
    }
}

TEST(SoundProcess, LoopingMixingChainingAndResumingLoseAndRepeatNoSample) {
    TempDir dir;
    const Fixture f{RefKind::S16, 2, 44100, 3000};
    const Fixture g{RefKind::S16, 2, 44100, 2000};
    const Fixture longer{RefKind::S16, 2, 44100, 20000};
    const Bytes a = SampleBytes(f, 1), b = SampleBytes(g, 2), c = SampleBytes(f, 3), d = SampleBytes(g, 4),
                e = SampleBytes(longer, 5), loop = SampleBytes(g, 6);
    WriteBytes("a.wav", WaveOf(f, a));
    WriteBytes("b.wav", WaveOf(g, b));
    WriteBytes("c.wav", WaveOf(f, c));
    WriteBytes("d.wav", WaveOf(g, d));
    WriteBytes("e.wav", WaveOf(longer, e));
    WriteBytes("loop.wav", WaveOf(g, loop));
    // Frame 1: A and B together, and the looping sound. A ends in frame 4 (its last sample is
    // output 4469), so C starts there (output 5880); C reaches 4000 bytes (1000 frames) in
    // frame 5, which starts D (output 7350). E starts with D, stops after WAIT(100) (three
    // frames: mixed up to output 11760) and resumes three frames later (output 16170) where it
    // stopped. Frames from then on are ended by the looping sound's QUIT after E has played out.
    const PlayerResult r = Play(
        "CREATESOUND(A,a.wav,FALSE,NOLOOPED)\nCREATESOUND(B,b.wav,FALSE,NOLOOPED)\n"
        "CREATESOUND(C,c.wav,FALSE,NOLOOPED)\nCREATESOUND(D,d.wav,FALSE,NOLOOPED)\n"
        "CREATESOUND(E,e.wav,FALSE,NOLOOPED)\nCREATESOUND(L,loop.wav,FALSE,LOOPED)\n"
        "PLAYSOUND(A)\nPLAYSOUND(B)\nPLAYSOUND(L)\nWAITFOR(A)\nPLAYSOUND(C)\nWAITFORPOS(C,4000)\n"
        "PLAYSOUND(D)\nPLAYSOUND(E)\nWAIT(100)\nSTOPSOUND(E)\nWAIT(100)\nPLAYSOUND(E)\nWAITFOR(E)\nQUIT\n");
    ASSERT_EQ(r.ExitCode, 0) << r.Ending() << r.Err;
    const size_t eStart = 5 * kStep, eStop = 8 * kStep, eResume = 11 * kStep;
    const size_t eLast = eResume + (longer.Frames - (eStop - eStart)) - 1;
    const size_t frames = FrameOf(eLast);
    ASSERT_EQ(r.Frames.size(), frames);
    const RefSound sa = MakeRefSound(RefKind::S16, 2, a), sb = MakeRefSound(RefKind::S16, 2, b),
                   sc = MakeRefSound(RefKind::S16, 2, c), sd = MakeRefSound(RefKind::S16, 2, d),
                   se = MakeRefSound(RefKind::S16, 2, e), sl = MakeRefSound(RefKind::S16, 2, loop);
    RefVoice stopped{&se, 44100, false, 0, 0, 0, eStart, eStop};
    RefVoice resumed{&se, 44100, false, 0, 0, uint32_t(eStop - eStart), eResume};
    const std::vector<int16_t> expected = RefOutput({{&sa, 44100, false, 0, 0, 0, kStep},
                                                     {&sb, 44100, false, 0, 0, 0, kStep},
                                                     {&sl, 44100, true, 0, 0, 0, kStep},
                                                     {&sc, 44100, false, 0, 0, 0, 4 * kStep},
                                                     {&sd, 44100, false, 0, 0, 0, 5 * kStep},
                                                     stopped,
                                                     resumed},
                                                    frames * kStep);
    EXPECT_TRUE(SameSamples(expected, OutputSamples(ReadBytes("out.wav"))));
}

TEST(SoundProcess, FreeingASoundSilencesItAndTheEndOfAPartFreesItsSoundsWithoutLosingTime) {
    TempDir dir;
    const Fixture f{RefKind::S16, 2, 44100, 1000};
    const Bytes a = SampleBytes(f, 11), b = SampleBytes(f, 12);
    WriteBytes("a.wav", WaveOf(f, a));
    WriteBytes("b.wav", WaveOf(f, b));
    // Part one: A loops from frame 1 and is freed after WAIT(100), in frame 4; B loops from there
    // until the part ends after another WAIT(100), in frame 7. Part two plays C (A's file) from
    // its first frame, frame 8 of the process, until QUIT in frame 11.
    const PlayerResult r = Play(
        "CREATESOUND(A,a.wav,FALSE,LOOPED)\nCREATESOUND(B,b.wav,FALSE,LOOPED)\nPLAYSOUND(A)\nWAIT(100)\nFREE(A)\n"
        "PLAYSOUND(B)\nWAIT(100)\nENDPART\n"
        "CREATESOUND(C,a.wav,FALSE,LOOPED)\nPLAYSOUND(C)\nWAIT(100)\nQUIT\n");
    ASSERT_EQ(r.ExitCode, 0) << r.Ending() << r.Err;
    ASSERT_EQ(r.Frames.size(), 11u);
    const RefSound sa = MakeRefSound(RefKind::S16, 2, a), sb = MakeRefSound(RefKind::S16, 2, b);
    const std::vector<int16_t> expected = RefOutput({{&sa, 44100, true, 0, 0, 0, kStep, 4 * kStep},
                                                     {&sb, 44100, true, 0, 0, 0, 4 * kStep, 7 * kStep},
                                                     {&sa, 44100, true, 0, 0, 0, 8 * kStep, 11 * kStep}},
                                                    11 * kStep);
    EXPECT_TRUE(SameSamples(expected, OutputSamples(ReadBytes("out.wav"))));
}

TEST(SoundProcess, BrokenAndMissingSoundsAndOutputs) {
    struct Case {
        const char* what;
        Bytes file;  // written as the sound's file; empty: no file
        const char* name;
        int exitCode;
        const char* message;  // on standard error; empty: none at all
    } cases[] = {
        {"missing file: a silent control", {}, "none.wav", 0, ""},
        {"a few bytes: loading ends", ToBytes("RIFF\1"), "tiny.wav", 1, "Stream read error"},
        {"no channels", WaveFile(Fmt(1, 0, 44100, 16), Noise(64, 1)), "zero.wav", 0,
         "[DirectSound] Wave format is invalid!"},
        {"ADPCM", WaveFile(Fmt(2, 1, 22050, 4, 256), Noise(512, 1)), "adpcm.wav", 0, "[DirectSound] Createbuffer error!"},
        {"music that does not decode: loading ends, shown once", ToBytes("ID3 not really"), "song.mp3", 1,
         "(DirectShow) Error during GraphBuilder.RenderFile."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        if (!c.file.empty()) WriteBytes(c.name, c.file);
        const PlayerResult r = Play("CREATESOUND(SND," + std::string(c.name) +
                                    ",FALSE,NOLOOPED)\nPLAYSOUND(SND)\nWAITFOR(SND)\nWAITFORPOS(SND,100)\nQUIT\n");
        EXPECT_EQ(r.ExitCode, c.exitCode) << r.Ending() << r.Err;
        if (*c.message == '\0') {
            EXPECT_EQ(r.Err, "");
        } else {
            const size_t at = r.Err.find(c.message);
            EXPECT_NE(at, std::string::npos) << r.Err;
            EXPECT_EQ(r.Err.find(c.message, at + 1), std::string::npos) << "shown twice: " << r.Err;
        }
        // A control without a player neither plays nor waits: play ends in its first frame.
        if (c.exitCode == 0) {
            EXPECT_EQ(r.Frames.size(), 1u);
        }
    }

    TempDir dir;
    WriteText("s.qrn", "QUIT\n");
    const PlayerResult r = RunPlayer({"--headless", "--capture", "--audio-out", "no/such/folder/out.wav", "s.qrn"});
    EXPECT_EQ(r.ExitCode, 2) << r.Ending();
    EXPECT_NE(r.Err.find("no/such/folder/out.wav"), std::string::npos) << r.Err;
    EXPECT_TRUE(r.Frames.empty());
}

TEST(SoundProcess, WithoutASoundCardAWindowSaysSoOnceAndPlays) {
    XvfbSession x;
    ASSERT_TRUE(x.Ok()) << x.Error();
    TempDir dir;
    const Fixture f{RefKind::S16, 2, 44100, 3000};
    WriteBytes("a.wav", WaveOf(f, SampleBytes(f, 1)));
    WriteText("s.qrn", "CREATEENGINE(USESOFTWARE,64,48,NoCard,,NOFLIP,NOCAPTURE)\n"
                       "CREATESOUND(SND,a.wav,FALSE,NOLOOPED)\nPLAYSOUND(SND)\nWAITFOR(SND)\nWAIT(200)\nQUIT\n");
    const PlayerResult r = RunPlayer({"--no-dialogs", "s.qrn", "windowed"}, {.Env = {"SDL_AUDIODRIVER=nosuchdriver"}});
    EXPECT_EQ(r.ExitCode, 0) << r.Ending() << r.Err;
    const std::string message = "[DirectSound] DirectSoundCreate: No sound driver is available for use.";
    const size_t at = r.Err.find(message);
    ASSERT_NE(at, std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find(message, at + 1), std::string::npos) << r.Err;
}

TEST(SoundProcess, InAWindowTheSoundReachesTheSoundCard) {
    // A private sound server whose only sink is a null one; what the player sends there is recorded
    // from the sink's monitor.
    TempDir dir;
    const std::string socket = (dir.Path / "pa.sock").string();
    const Environment server{"PULSE_SERVER=unix:" + socket, "XDG_RUNTIME_DIR=" + dir.Path.string(),
                             "HOME=" + dir.Path.string()};
    ChildProcess pulse({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                        "-L", "module-null-sink sink_name=cap",
                        "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + socket},
                       dir.Path, server);
    ASSERT_TRUE(pulse.Started()) << pulse.StartError();
    ASSERT_TRUE(WaitForFile(socket)) << "the sound server did not start: " << pulse.Err();
    // Small fragments: with the server's default of two seconds the null sink renders that far ahead
    // of the clock, so a stream that joins is mixed only behind that silence (a player that quits
    // sooner is not heard at all), and what the recorder is still owed when stopped is lost.
    ChildProcess record({"parec", "-d", "cap.monitor", "--raw", "--format=s16le", "--channels=2", "--rate=44100",
                         "--latency-msec=20"},
                        dir.Path, server);
    ASSERT_TRUE(record.Started()) << record.StartError();

    XvfbSession x;
    ASSERT_TRUE(x.Ok()) << x.Error();
    const Fixture f{RefKind::S16, 2, 44100, 4410};
    WriteBytes("tone.wav", WaveOf(f, SampleBytes(f, 9)));
    WriteText("s.qrn", "CREATEENGINE(USESOFTWARE,64,48,SoundCard,,NOFLIP,NOCAPTURE)\n"
                       "CREATESOUND(TONE,tone.wav,FALSE,LOOPED)\nPLAYSOUND(TONE)\nWAIT(1500)\nQUIT\n");
    // Before the recorder joined, the sink rendered two seconds at a time for nobody; the recorder's
    // first samples come when that has run out, and from then on a new stream is mixed at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (record.Out().empty() && record.Running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(record.Out().empty()) << "the recorder heard nothing: " << record.Err() << pulse.Err();
    Environment env = server;
    env.push_back("SDL_AUDIODRIVER=pulseaudio");
    const PlayerResult r = RunPlayer({"--no-dialogs", "s.qrn", "windowed"}, {.Env = env});
    EXPECT_EQ(r.ExitCode, 0) << r.Ending() << r.Err;
    EXPECT_EQ(r.Err.find("DirectSound"), std::string::npos) << r.Err;
    record.Stop();

    const std::string pcm = record.Out();
    int peak = 0;
    for (size_t i = 0; i + 1 < pcm.size(); i += 2)
        peak = std::max(peak, std::abs(int(int16_t(uint8_t(pcm[i]) | uint8_t(pcm[i + 1]) << 8))));
    EXPECT_GT(pcm.size(), 44100u * 4 / 2) << "less than half a second was recorded";
    EXPECT_GT(peak, 1000) << "the sound card heard silence";
}

}  // namespace
}  // namespace quarn::test
