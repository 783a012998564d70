#pragma once
// --watch: the part that plays is loaded again from its changed text into fresh sections, which
// replace the played ones only when the whole text has loaded. A text that does not load, or whose
// engine line changed, leaves nothing behind: its message is shown over the picture and the played
// version goes on where it was.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/Records.h"

namespace quarn {

class TQuarn;
struct ScriptSource;

// What the player shows when the engine line of a reloaded text differs from the engine in use.
inline constexpr const char* kEngineLineChanged =
    "The engine line has changed: restart the player to use it. The version before the change plays on.";

class TZQPartReload {
public:
    explicit TZQPartReload(TQuarn& quarn) : quarn_(quarn) {}
    TZQPartReload(const TZQPartReload&) = delete;
    TZQPartReload& operator=(const TZQPartReload&) = delete;

    // Before a part's first load: where it starts, to load it from there again.
    void PartStarts(bool packaged);
    // Loads the part again. True when the new version replaced the played one: play starts again
    // at the start of the section that was current (the main section when that one is gone), with
    // nothing to return to. False after the message that tells why the played version stays.
    bool Reload(const ScriptSource& source);

private:
    // What plays, kept aside while the new text loads.
    struct Played {
        std::vector<std::unique_ptr<TZQSection>> Sections;
        TZQSection* Current = nullptr;
        std::vector<TZQSection*> ReturnStack;
        std::vector<TZQVariable> Variables;
        int32_t LinesConsumed = 0;
        std::vector<int32_t> ResumePath;
        bool Restart = false;
        bool LowVideoMemory = false;
    };
    Played TakePlayed();
    void PutBack(Played played);
    // Loads the new text; the caption and text of what stopped it, or an empty text.
    void LoadNew(const ScriptSource& source, std::string& caption, std::string& fault);

    TQuarn& quarn_;
    int32_t startLines_ = 0;
    std::vector<int32_t> startPath_;
    size_t firstVariable_ = 0;
    bool firstPart_ = true;
};

}  // namespace quarn
