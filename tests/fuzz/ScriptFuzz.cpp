// The script loader on the path of `quarn --check SCRIPT`: every part of the script loaded with the
// headless engine (creation lines carried out, so packages, pictures, fonts, sounds, videos and
// meshes named by the script are opened), nothing played. Names in the script are relative to the
// current folder, as in the player: tools/fuzz.sh runs this harness in a folder of small files for
// scripts to name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "run/CommandLine.h"
#include "platform/Dialogs.h"
#include "platform/Window.h"
#include "script/engines/Engine2D.h"
#include "script/engines/PlayEngineFactory.h"
#include "script/Quarn.h"

namespace quarn::fuzz {
namespace {

class QuietMessages final : public MessageSink {
public:
    void Show(const std::string&, const std::string&) override {}
};

}  // namespace
}  // namespace quarn::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quarn::fuzz::KeepReportChannel();
    // As main sets them for --check.
    quarn::SetHeadlessMode(true);
    quarn::SetDialogsEnabled(false);
    quarn::SetDebugOutputEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quarn;
    using namespace quarn::fuzz;
    const MemoryFile file(data, size);
    SetSwitchArguments({file.Path()});
    ScriptSource source;
    source.FileName = file.Path();
    QuietMessages messages;
    Run([&] {
        PlayEngineFactory engines{EngineRunOptions{}};
        TQuarn quarn(messages, engines);
        quarn.Run(source, true);
    });
    return 0;
}
