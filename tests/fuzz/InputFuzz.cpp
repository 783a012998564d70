// The --input reader, as the player reads it: the file loaded, then its events handed out frame by
// frame as the engine asks for them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "run/InputScript.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quarn::fuzz::KeepReportChannel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quarn;
    const fuzz::MemoryFile file(data, size);
    fuzz::Run([&] {
        std::string error;
        auto script = InputScript::Load(file.Path(), error);
        if (!script) return;
        for (size_t i = 0; i < script->Events().size(); ++i) script->TakeEventsFor(script->Events()[i].Frame);
    });
    return 0;
}
