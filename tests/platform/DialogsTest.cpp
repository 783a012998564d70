#include "platform/Dialogs.h"

#include <gtest/gtest.h>

#include "platform/Window.h"

namespace quarn {
namespace {

TEST(MessageBox, HeadlessBoxesAreLinesOnStandardError) {
    SetHeadlessMode(true);
    ::testing::internal::CaptureStderr();
    MessageBox("Üzenet", "Ismeretlen parancs: FOO Sor:5");
    MessageBox("", "just text");
    DebugOutput("hidden");
    SetDebugOutputEnabled(true);
    DebugOutput("shown");
    SetDebugOutputEnabled(false);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Üzenet: Ismeretlen parancs: FOO Sor:5\njust text\nshown\n");
    SetHeadlessMode(false);
}

}  // namespace
}  // namespace quarn
