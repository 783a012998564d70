/*
 * Checks that a replay script is parsed into frame-stamped events that carry the resulting mouse
 * state. Each frame's events are handed out once, and a late frame collects everything already
 * due. Each bad line or unreadable file yields an error that names where it is.
 */
#include "run/InputScript.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quarn {
namespace {

std::optional<InputScript> Parse(const std::string& text, std::string& error) {
    std::istringstream in(text);
    return InputScript::Parse(in, "in.txt", error);
}

TEST(InputScript, ReadsEventsAndKeepsTheMouseState) {
    std::string error;
    auto script = Parse(
        "# replay\n"
        "1 move 10 20\n"
        "\n"
        "3 down left   # press\n"
        "3 move 11 21\n"
        "5 up left\n"
        "5 down right\n"
        "8 key escape\n"
        "9 close\n",
        error);
    ASSERT_TRUE(script) << error;
    // Seven events, because the comment line, the blank line and the trailing comment after the
    // left press add none.
    ASSERT_EQ(script->Events().size(), 7u);

    EXPECT_TRUE(script->TakeEventsFor(0).empty());
    auto f1 = script->TakeEventsFor(1);
    ASSERT_EQ(f1.size(), 1u);
    EXPECT_EQ(f1[0].Type, EventType::MouseMove);
    EXPECT_EQ(f1[0].Mouse, (MouseState{10, 20, 0, 0, 0, 0, 0}));

    auto f3 = script->TakeEventsFor(3);
    ASSERT_EQ(f3.size(), 2u);
    EXPECT_EQ(f3[0].Type, EventType::MouseDown);
    EXPECT_EQ(f3[0].Button, MouseButton::Left);
    // The move after the left press carries the held button in the third mouse field. At frame 5
    // the release clears it and the right press sets the fourth.
    EXPECT_EQ(f3[1].Mouse, (MouseState{11, 21, 1, 0, 0, 0, 0}));
    EXPECT_TRUE(script->TakeEventsFor(3).empty());  // handed out once

    auto f5 = script->TakeEventsFor(6);  // a late frame gets what is due
    ASSERT_EQ(f5.size(), 2u);
    EXPECT_EQ(f5[1].Mouse, (MouseState{11, 21, 0, 1, 0, 0, 0}));
    EXPECT_EQ(script->TakeEventsFor(8).at(0).Type, EventType::KeyEscape);
    EXPECT_EQ(script->TakeEventsFor(9).at(0).Type, EventType::Close);
}

TEST(InputScript, BadLinesAreReportedWithTheirLineNumber) {
    struct Case {
        const char* text;
        const char* where;
    } cases[] = {
        {"1 move 10\n", "in.txt:1:"},
        {"1 move 10 20\n2 jump\n", "in.txt:2:"},
        {"# c\n\nx move 1 2\n", "in.txt:3:"},
        {"0 close\n", "in.txt:1:"},
        {"5 close\n4 close\n", "in.txt:2:"},
        {"1 down middle\n", "in.txt:1:"},
        {"1 key enter\n", "in.txt:1:"},
        {"1 close now\n", "in.txt:1:"},
        {"1\n", "in.txt:1:"},
        {"1 move 1 99999\n", "in.txt:1:"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Parse(c.text, error)) << c.text;
        // An rfind starting at position 0 only matches at the very start, so this checks that the
        // message is prefixed with the file and line.
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.text << " -> " << error;
    }
    std::string error;
    EXPECT_FALSE(InputScript::Load("/nonexistent/input.txt", error));
    EXPECT_NE(error.find("/nonexistent/input.txt"), std::string::npos);
}

}  // namespace
}  // namespace quarn
