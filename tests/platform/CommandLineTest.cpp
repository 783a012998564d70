/*
 * Checks the command-line parser: which arguments count as a switch, how options anywhere on the
 * line are pulled out together with their values, and that every malformed option is refused with
 * a message. Tests go through a helper that puts a program name in front, so each list reads as
 * what a user would type.
 */
#include "platform/CommandLine.h"

#include <gtest/gtest.h>

namespace quarn {
namespace {

// Takes the list by value, so putting "quarn" in front as the program name leaves the caller's
// list alone and gives ParseCommandLine the argc/argv shape main passes.
std::optional<CommandLine> Parse(std::vector<const char*> args, std::string& error) {
    args.insert(args.begin(), "quarn");
    return ParseCommandLine(static_cast<int>(args.size()), args.data(), error);
}

// A switch matches when the argument, upper-cased, begins with the name: "WinDowedX" matches
// WINDOWED, while "window" is too short and "-DEFAULTINTERVAL" fails on its leading dash.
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

TEST(CommandLine, OptionsAnywhereAndTheirValuesAreNotArguments) {
    std::string error;
    // "windowed.txt" and "12" are consumed as the values of --input and --frames, so only two
    // positional arguments remain and the first is the script.
    auto cl = Parse({"--input", "windowed.txt", "show.qrn", "--headless", "--frames", "12", "WINDOWED"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(cl->Args, (std::vector<std::string>{"show.qrn", "WINDOWED"}));
    EXPECT_EQ(cl->Script(), "show.qrn");
    EXPECT_EQ(cl->InputFile, "windowed.txt");
    EXPECT_TRUE(cl->Headless);
    EXPECT_EQ(cl->Frames, 12u);

    // HasSwitch sees only Args, so a file name given to --input does not switch anything on.
    cl = Parse({"--input", "windowed.txt", "show.qrn"}, error);
    ASSERT_TRUE(cl);
    EXPECT_FALSE(HasSwitch(cl->Args, "WINDOWED"));

    cl = Parse({"--bits=15", "--capture", "--check", "--no-dialogs", "--debug", "windowed"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_TRUE(cl->Bits15 && cl->Capture && cl->Check && cl->NoDialogs && cl->Debug);
    EXPECT_EQ(cl->Script(), "windowed");  // a script named "windowed", as it always was

    // --audio-out is accepted beside either --headless or --mute, and only --mute sets Mute.
    for (const char* sound : {"--headless", "--mute"}) {
        cl = Parse({sound, "--audio-out", "out.wav", "show.qrn"}, error);
        ASSERT_TRUE(cl) << sound << ": " << error;
        EXPECT_EQ(cl->AudioOut, "out.wav");
        EXPECT_EQ(cl->Mute, std::string(sound) == "--mute");
    }

    cl = Parse({"--cd", "dir/show.qrn", "--scale", "3", "--trace", "windowed"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_TRUE(cl->ChangeDir && cl->Trace);
    EXPECT_EQ(cl->Scale, 3);
    EXPECT_EQ(cl->Args, (std::vector<std::string>{"dir/show.qrn", "windowed"}));
    // The "--scale=8" form is accepted too; without --scale the value is 1.
    cl = Parse({"--scale=8", "show.qrn"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(cl->Scale, 8);
    cl = Parse({"show.qrn"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(cl->Scale, 1);
    EXPECT_FALSE(cl->ChangeDir || cl->Trace);
}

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
        {"--scale"},
        {"--scale", "0"},
        {"--scale", "9"},
        {"--scale", "1.5"},
        {"--cd=dir"},
        {"--trace=on"},
    };
    // Every case must fail and also leave a non-empty error text, so no refusal is silent.
    for (const auto& args : bad) {
        std::string error;
        EXPECT_FALSE(Parse(args, error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

}  // namespace
}  // namespace quarn
