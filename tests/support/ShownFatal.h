#pragma once
// Runs code that must end the process through ProcessExit: checks the exit code and that the
// message was shown on standard error (dialogs off), and returns the message.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/ProcessExit.h"

namespace quarn::test {

inline std::string ShownFatal(const std::function<void()>& fail, int code = 1) {
    ::testing::internal::CaptureStderr();
    try {
        fail();
    } catch (const ProcessExit& e) {
        const std::string shown = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(e.Code, code);
        EXPECT_NE(shown.find(e.what()), std::string::npos) << shown;
        return e.what();
    }
    ::testing::internal::GetCapturedStderr();
    ADD_FAILURE() << "no ProcessExit";
    return std::string();
}

}  // namespace quarn::test
