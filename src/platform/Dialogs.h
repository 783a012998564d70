#pragma once
// Messages for the user, and debugger output.
//
// Every message is one line on standard error ("caption: text", just "text" for an empty caption,
// and its place line under it). With dialogs on it is also shown as a box: the system's box where
// that box can show it, else in the player's own window (MessageDesk.h). A notice whose text was
// already shown as a box in this run is not shown as a box again; a fatal message always is.
#include <string>

namespace quarn {

enum class MessageKind {
    Notice,  // play goes on after it
    Fatal,   // the process ends after it
};

struct Message {
    std::string Caption;  // UTF-8
    std::string Text;     // UTF-8: the message's own text, what repeats are told by
    std::string Place;    // UTF-8: a line shown under the text saying where it came from; empty: none
    MessageKind Kind = MessageKind::Notice;
    // UTF-8: the media file the message is about, named in the place line the desk gives it; empty:
    // none.
    std::string File = {};
};

// Shows a message through the process's MessageDesk.
void ShowMessage(const Message& message);
// A notice, and a fatal message. The desk gives them the place of the script's work under way
// (MessageDesk::PlacesLink); file names the media file the notice is about.
void MessageBox(const std::string& caption, const std::string& text, const std::string& file = {});
void FatalMessageBox(const std::string& caption, const std::string& text);
// A notice shown over the presentation in the player's window, every time (MessageDesk::ShowInWindow).
void WindowMessage(const std::string& caption, const std::string& text);

// Boxes on or off for the process. Dialogs are off in --headless and with --no-dialogs: then a
// message is its line on standard error and nothing waits.
void SetDialogsEnabled(bool enabled);

// Debugger output: a line on standard error, only when enabled (--debug).
void DebugOutput(const std::string& text);
void SetDebugOutputEnabled(bool enabled);

}  // namespace quarn
