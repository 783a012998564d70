#pragma once
// The script engine: one object per process that loads the script part after part and plays
// each part in the frame loop of the engine in use.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "script/controls/Controls.h"
#include "script/EngineLink.h"
#include "script/Interpreter.h"
#include "script/Messages.h"
#include "script/PartReload.h"
#include "script/Place.h"
#include "script/Records.h"
#include "script/ScriptWatch.h"
#include "script/Trace.h"

namespace quarn {

// Where the script comes from: a file, or the packaged script of a package.
struct ScriptSource {
    std::string FileName;     // the script file (a file-system name); empty for the packaged script
    std::string PackageName;  // the package of the packaged script (a file-system name)
    std::string EntryName;    // its entry (Windows-1250)
};

class LoadListener;

class TQuarn final : public FrameClient {
public:
    TQuarn(MessageSink& messages, EngineFactory& engines);
    ~TQuarn() override;
    TQuarn(const TQuarn&) = delete;
    TQuarn& operator=(const TQuarn&) = delete;

    // Loads and plays the script part after part until the play ends. With checkOnly, every part
    // is loaded and nothing is played. However it ends, the messages still waiting for the engine's
    // window are shown in it before it closes.
    void Run(const ScriptSource& source, bool checkOnly = false);

    void CreateMainSection();
    void FreeSections();
    // Under the 2D engine, the 3D scene of every section that has one is activated with a z-buffer
    // for the play of a part, and deactivated after it.
    void ActivateScenes();
    void DeactivateScenes();
    TZQSection& MainSection() const { return *Sections.front(); }

    // The one place where the engine in use is brought up: for the script's engine line, for a
    // part's first control and before play. A second call keeps the engine that exists; true when
    // this call made it.
    bool CreateEngine(const EngineSettings& settings);
    // The default engine, unless one exists.
    void EnsureEngine() { CreateEngine(EngineSettings{}); }

    // The 2D engine's per-frame call: the logic hook, then the erase and draw passes.
    void FrameHook() override;
    // The accelerated engine's calls: effects, commands and buttons before its scene; the whole
    // frame cleared and drawn inside it.
    void LogicHook() override;
    void RenderHook() override;

    // Messages, texts in UTF-8. ScriptError and FatalError show the box and then end the process
    // by throwing ScriptExit.
    [[noreturn]] void ScriptError(const std::string& message, int32_t line);
    [[noreturn]] void FatalError(const std::string& message, int exitCode = 1);
    void ShowWarning(const std::string& message);

    // The run-time integer reader: a parameter that does not convert warns and gives 0.
    int32_t RunInt(std::string& params);

    bool EngineReady = false;
    bool Dirty = false;
    bool RedrawAlways = false;
    bool RestoreOnReturn = false;
    bool HasAnimatedImage = false;
    bool LowVideoMemory = false;
    std::vector<std::unique_ptr<TZQSection>> Sections;
    std::vector<TZQVariable> Variables;
    TZQSection* CurrentSection = nullptr;
    std::vector<TZQSection*> ReturnStack;
    int32_t RepeatCount = 0;
    int32_t LinesConsumed = 0;
    // Where a part that ended inside an included file resumes: the line of each open include
    // line, outermost first, then the line of the ENDPART. Empty when it ended in the main file.
    std::vector<int32_t> ResumePath;
    std::string ScriptName;
    bool UseDirect3D = false;

    // Set by an ENDPART line while loading; the part's loading stops after that line.
    bool Restart = false;
    // Set when QUIT has been played: no further part is loaded.
    bool QuitPlayed = false;

    // --watch: the files play reads are followed, and the playing part is loaded again when one
    // of them changes (PartReload.h). Null otherwise.
    std::unique_ptr<ScriptWatch> Watch;
    // While a part is loaded again: the values of the variables its last version created, which its
    // CREATEVAR lines keep. TakeKeptValue gives a kept value once (empty for a new variable).
    std::vector<TZQVariable> KeptVariables;
    std::string TakeKeptValue(const std::string& name);
    // The settings the engine was made with; while a part is loaded again (Reloading), the first
    // engine its text asked for.
    EngineSettings EngineMade;
    std::optional<EngineSettings> EngineAsked;
    bool Reloading = false;

    // Set by the linter: load faults are handed to it and skipped, and it takes the creation lines.
    LoadListener* Listener = nullptr;

    std::unique_ptr<EngineLink> Engine;
    // --trace: off unless given a sink.
    TZQTrace Trace;
    // The line whose work is under way, for the messages it causes (MessageDesk::PlacesLink).
    TZQPlace Place;
    TZQControls Controls;
    TZQInterpreter Interpreter;

private:
    void RunParts(const ScriptSource& source, bool checkOnly);
    void LoadPart(const ScriptSource& source);
    void PlayPart();
    // Plays the part, and under --watch loads it again and plays on each time its files change.
    void PlayWatchedPart(const ScriptSource& source);

    friend class TZQPartReload;
    MessageSink* messages_;  // a reload holds back its load's fatal message (PartReload.h)
    EngineFactory& engines_;
    TZQPartReload reload_{*this};
    bool reloadDue_ = false;  // a frame saw the followed files change: the loop ends to reload
    bool repaint_ = false;    // the next 2D frame starts from the whole background
};

}  // namespace quarn
