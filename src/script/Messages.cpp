/*
 * Passes each kind of message of the platform sink to its platform dialog, and builds name
 * messages by converting the script's Windows-1250 name to UTF-8 before joining it to the prefix.
 */
#include "script/Messages.h"

#include "platform/Dialogs.h"
#include "platform/Cp1250.h"

namespace quarn {

void PlatformMessages::Show(const std::string& caption, const std::string& text) { MessageBox(caption, text); }

void PlatformMessages::ShowFatal(const std::string& caption, const std::string& text) { FatalMessageBox(caption, text); }

void PlatformMessages::ShowInWindow(const std::string& caption, const std::string& text) { WindowMessage(caption, text); }

std::string WithName(const char* prefix, const std::string& cp1250Name) { return prefix + Cp1250ToUtf8(cp1250Name); }

}  // namespace quarn
