#pragma once
// Message boxes and debugger output.
#include <string>

namespace quarn {

// Shows a modal message box with an OK button: SDL's box when dialogs are enabled and a display
// is available, parented to the presentation window when there is one; otherwise one line
// "caption: text" (just "text" for an empty caption) on standard error. Texts are UTF-8.
void MessageBox(const std::string& caption, const std::string& text);

// Program-wide message box setting. Dialogs are off in --headless and with --no-dialogs.
void SetDialogsEnabled(bool enabled);

// Debugger output: a line on standard error, only when enabled (--debug).
void DebugOutput(const std::string& text);
void SetDebugOutputEnabled(bool enabled);

}  // namespace quarn
