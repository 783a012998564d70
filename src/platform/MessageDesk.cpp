#include "platform/MessageDesk.h"

#include <atomic>
#include <cstdio>

namespace quarn {
namespace {

std::atomic<bool> gDebug{false};
std::mutex gStderr;

// Whole lines at once, so that lines of other threads never land inside them.
void WriteLines(const std::string& lines) {
    std::lock_guard lock(gStderr);
    std::fprintf(stderr, "%s\n", lines.c_str());
    std::fflush(stderr);
}

}  // namespace

std::string MessageLines(const Message& message) {
    std::string lines = message.Caption.empty() ? message.Text : message.Caption + ": " + message.Text;
    if (!message.Place.empty()) lines += "\n" + message.Place;
    return lines;
}

MessageDesk::MessageDesk(std::unique_ptr<SystemMessageBox> box) : box_(std::move(box)) {}

MessageDesk& MessageDesk::Process() {
    static MessageDesk desk(MakeSdlMessageBox());
    return desk;
}

void MessageDesk::SetSystemBox(std::unique_ptr<SystemMessageBox> box) { box_ = std::move(box); }

void MessageDesk::Show(const Message& message) {
    // First, so a terminal has the message even while its box waits for a click.
    WriteLines(MessageLines(message));
    if (!box_ || !FirstShowing(message)) return;
    if (!box_->Show(message)) waiting_.Add(message);
}

void MessageDesk::ShowInWindow(const Message& message) {
    WriteLines(MessageLines(message));
    if (box_) waiting_.Add(message);
}

bool MessageDesk::FirstShowing(const Message& message) {
    if (message.Kind == MessageKind::Fatal) return true;
    std::lock_guard lock(mutex_);
    return shownTexts_.insert(message.Text).second;
}

void ShowMessage(const Message& message) { MessageDesk::Process().Show(message); }

void WindowMessage(const std::string& caption, const std::string& text) {
    MessageDesk::Process().ShowInWindow({caption, text, "", MessageKind::Notice});
}

void MessageBox(const std::string& caption, const std::string& text) { ShowMessage({caption, text, "", MessageKind::Notice}); }

void FatalMessageBox(const std::string& caption, const std::string& text) {
    ShowMessage({caption, text, "", MessageKind::Fatal});
}

void SetDialogsEnabled(bool enabled) { MessageDesk::Process().SetSystemBox(enabled ? MakeSdlMessageBox() : nullptr); }

void DebugOutput(const std::string& text) {
    if (gDebug) WriteLines(text);
}

void SetDebugOutputEnabled(bool enabled) { gDebug = enabled; }

}  // namespace quarn
