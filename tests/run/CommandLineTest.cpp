/*
 * Tests how ParseCommandLine splits the words after the program name into options, option values
 * and plain arguments, and how HasSwitch finds a switch word among those arguments. The first
 * plain argument is the script, and the later ones stay in Args for HasSwitch. Each parse gives
 * either a CommandLine or nothing with a message in error. The tests also check which options need
 * or exclude others.
 */
#include "run/CommandLine.h"

#include <gtest/gtest.h>

namespace quarn {
namespace {

// Puts "quarn" first as the program name, so the test lists only the real arguments; the vector's
// data serves as argv.
std::optional<CommandLine> Parse(std::vector<const char*> args, std::string& error) {
    args.insert(args.begin(), "quarn");
    return ParseCommandLine(static_cast<int>(args.size()), args.data(), error);
}

// Each argument is upper-cased and compared by prefix: "WinDowedX" starts with WINDOWED and
// matches, "window" is too short, and a leading dash breaks the prefix.
TEST(HasSwitch, ComparesPrefixInUpperCase) {
    struct Case {
        std::vector<std::string> args;
        const char* name;
        bool expected;
    } cases[] = {
        {{"show.qrn", "windowed"}, "WINDOWED", true},
        {{"show.qrn", "WinDowedX"}, "WINDOWED", true},
        {{"show.qrn", "DEFAULTINTERVALX"}, "DEFAULTINTERVAL", true},
        {{"show.qrn", "-DEFAULTINTERVAL"}, "DEFAULTINTERVAL", false},
        {{"show.qrn", "window"}, "WINDOWED", false},
        {{"windowed.qrn"}, "WINDOWED", true},  // the script argument counts too, as it always did
        {{}, "WINDOWED", false},
    };
    for (const auto& c : cases) EXPECT_EQ(HasSwitch(c.args, c.name), c.expected) << c.name;
}

// Options may come before, between or after the arguments, and a value word such as "windowed.txt"
// or "12" belongs to its option and never lands in Args.
TEST(CommandLine, OptionsAnywhereAndTheirValuesAreNotArguments) {
    std::string error;
    auto cl = Parse({"--input", "windowed.txt", "show.qrn", "--headless", "--frames", "12", "WINDOWED"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(cl->Args, (std::vector<std::string>{"show.qrn", "WINDOWED"}));
    EXPECT_EQ(cl->Script(), "show.qrn");
    EXPECT_EQ(cl->InputFile, "windowed.txt");
    EXPECT_TRUE(cl->Headless);
    EXPECT_EQ(cl->Frames, 12u);

    cl = Parse({"--input", "windowed.txt", "show.qrn"}, error);
    ASSERT_TRUE(cl);
    // "windowed.txt" upper-cased starts with WINDOWED, so this is false only because the value of
    // --input is not an argument.
    EXPECT_FALSE(HasSwitch(cl->Args, "WINDOWED"));

    // "--bits=15" gives the value after "=", and the first plain word is the script even when it
    // reads like a switch.
    cl = Parse({"--bits=15", "--capture", "--check", "--no-dialogs", "--debug", "windowed"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_TRUE(cl->Bits15 && cl->Capture && cl->Check && cl->NoDialogs && cl->Debug);
    EXPECT_EQ(cl->Script(), "windowed");  // a script named "windowed", as it always was

    cl = Parse({"show.qrn", "--lint", "--json"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_TRUE(cl->Lint && cl->Json);
    EXPECT_EQ(cl->Script(), "show.qrn");

    // --audio-out is accepted after either --headless or --mute, and only --mute sets Mute.
    for (const char* sound : {"--headless", "--mute"}) {
        cl = Parse({sound, "--audio-out", "out.wav", "show.qrn"}, error);
        ASSERT_TRUE(cl) << sound << ": " << error;
        EXPECT_EQ(cl->AudioOut, "out.wav");
        EXPECT_EQ(cl->Mute, std::string(sound) == "--mute");
    }

    // --cd takes no value, so "dir/show.qrn" stays an argument; --scale takes its number as the
    // next word or after "=", and it is 1 when not given.
    cl = Parse({"--cd", "dir/show.qrn", "--scale", "3", "--trace", "--watch", "windowed"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_TRUE(cl->ChangeDir && cl->Trace && cl->Watch);
    EXPECT_EQ(cl->Scale, 3);
    EXPECT_EQ(cl->Args, (std::vector<std::string>{"dir/show.qrn", "windowed"}));
    cl = Parse({"--scale=8", "show.qrn"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(cl->Scale, 8);
    cl = Parse({"show.qrn"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(cl->Scale, 1);
    EXPECT_FALSE(cl->ChangeDir || cl->Trace || cl->Watch);
}

TEST(CommandLine, AnExportPlaysHeadlessWithItsOwnOptions) {
    std::string error;
    auto cl = Parse({"show.qrn", "--export", "show.mkv", "--export-lossless", "--tail=1.25", "--audio-out", "a.wav"},
                    error);
    ASSERT_TRUE(cl) << error;  // --audio-out without --headless: an export is headless
    EXPECT_EQ(cl->Export, "show.mkv");
    EXPECT_TRUE(cl->ExportLossless);
    // The tail is given in seconds and kept in milliseconds: 1.25 s gives 1250.
    EXPECT_EQ(cl->TailMs, 1250u);
    EXPECT_EQ(cl->Args, std::vector<std::string>{"show.qrn"});

    cl = Parse({"--export", "show.mp4", "--tail", "0", "show.qrn"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(cl->TailMs, 0u);
    EXPECT_FALSE(cl->ExportLossless);
}

// Refused: unknown options, a missing value, numbers that are zero, negative, trailing junk or too
// large (9 for --scale, where 8 passes above), "=value" on flags, and options given without the
// ones they need or with ones they exclude.
TEST(CommandLine, BadOptionsAreRefusedWithAMessage) {
    const std::vector<std::vector<const char*>> bad = {
        {"--frobnicate"},
        {"--frames"},
        {"--frames", "0"},
        {"--frames", "-3"},
        {"--frames", "12x"},
        {"--frames", "99999999999"},
        {"--bits", "16"},
        {"--input"},
        {"--headless=yes"},
        {"--audio-out", "x.wav"},  // needs --headless or --mute
        {"--mute=yes"},
        {"--lint"},                      // needs a script
        {"--json", "show.qrn"},          // needs --lint
        {"--lint=json", "show.qrn"},
        {"--export"},
        {"--export", ""},
        {"--tail", "2", "show.qrn"},        // needs --export
        {"--export-lossless", "show.qrn"},  // needs --export
        {"--export", "a.mp4", "--tail", "-1"},
        {"--export", "a.mp4", "--tail", "3s"},
        {"--export", "a.mp4", "--tail", "3601"},
        {"--export", "a.mp4", "--tail", "nan"},
        {"--export", "a.mp4", "--check"},
        {"--export", "a.mp4", "--lint", "show.qrn"},
        {"--scale"},
        {"--scale", "0"},
        {"--scale", "9"},
        {"--scale", "1.5"},
        {"--cd=dir"},
        {"--trace=on"},
        {"--watch=on", "show.qrn"},
        {"--watch", "--check", "show.qrn"},  // a reload needs a played window
        {"--watch", "--lint", "show.qrn"},
        {"--watch", "--headless", "show.qrn"},
        {"--watch", "--export", "a.mp4", "show.qrn"},
    };
    for (const auto& args : bad) {
        std::string error;
        // The first word names the case in a failure message.
        EXPECT_FALSE(Parse(args, error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

}  // namespace
}  // namespace quarn
