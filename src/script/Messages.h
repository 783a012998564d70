#pragma once
// How the script engine shows its messages and ends the process.
#include <stdexcept>
#include <string>

#include "platform/ProcessExit.h"

namespace quarn {

// Where message boxes go: the platform's boxes in the player, a recorder in tests.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    // caption and text are UTF-8.
    virtual void Show(const std::string& caption, const std::string& text) = 0;
    // A message after which the process ends: always shown, even when its text was shown before.
    virtual void ShowFatal(const std::string& caption, const std::string& text) { Show(caption, text); }
    // A notice about what the window shows (a live reload's fault): over the picture, every time.
    virtual void ShowInWindow(const std::string& caption, const std::string& text) { Show(caption, text); }
};

class PlatformMessages final : public MessageSink {
public:
    void Show(const std::string& caption, const std::string& text) override;
    void ShowFatal(const std::string& caption, const std::string& text) override;
    void ShowInWindow(const std::string& caption, const std::string& text) override;
};

// Thrown after the script engine's fatal message has been shown.
class ScriptExit : public ProcessExit {
public:
    using ProcessExit::ProcessExit;
};

// Thrown (after the failure report has been shown) for an exception that escaped play.
class PlayFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The caption of the script engine's message boxes.
inline constexpr const char* kScriptCaption = "Üzenet";

// A message prefix (UTF-8) followed by a name from the script (Windows-1250).
std::string WithName(const char* prefix, const std::string& cp1250Name);

}  // namespace quarn
