/*
 * Derives the package and entry names from the program's name, and reads that entry's bytes as
 * script lines. Either failure, a package that does not open or an entry that is not in it, goes
 * through one helper that shows the fatal message and then throws ScriptExit, so callers never get
 * an empty or partial script.
 */
#include "script/PackagedScript.h"

#include "media/package/Resource.h"
#include "platform/Cp1250.h"
#include "script/Loader.h"
#include "script/Messages.h"

namespace quarn {
namespace {

[[noreturn]] void ResourceFailure(MessageSink& messages, const char* text) {
    messages.ShowFatal("Quarn", text);
    throw ScriptExit(1, text);
}

}  // namespace

PackagedNames PackagedScriptNames(const std::string& programName) {
    std::string base = programName;
    // Worked example: "/opt/q/show.exe" becomes "show", so the package is "show.vtr" and the entry
    // is the Windows-1250 form of "show.qrn"; the dot > 0 test keeps a name like ".player" whole
    // instead of emptying it.
    if (const size_t slash = base.find_last_of('/'); slash != std::string::npos) base.erase(0, slash + 1);
    if (const size_t dot = base.find_last_of('.'); dot != std::string::npos && dot > 0) base.resize(dot);
    return {base + ".vtr", Utf8ToCp1250(base) + ".qrn"};
}

std::vector<std::string> ReadPackagedScript(const std::string& package, const std::string& entry,
                                            MessageSink& messages) {
    TVTResource reader;
    bool opened = false;
    try {
        // A FileOpenError thrown by Open is handled like a false return, so both cases reach the
        // same "open error" message.
        opened = reader.Open(Utf8ToCp1250(package));
    } catch (const FileOpenError&) {
        opened = false;
    }
    if (!opened) ResourceFailure(messages, "Resource open error.");
    TVTResourceEntry record;
    if (!reader.ReadByName(entry, record)) ResourceFailure(messages, "Resource read error.");
    const std::string data(record.Data.begin(), record.Data.end());
    return SplitPackagedLines(data);
}

}  // namespace quarn
