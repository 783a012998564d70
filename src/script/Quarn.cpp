#include "script/Quarn.h"

#include "platform/ResolvePath.h"
#include "platform/Cp1250.h"
#include "script/Loader.h"
#include "script/PackagedScript.h"
#include "script/Params.h"
#include "soft3d/Scene.h"

namespace quarn {

TQuarn::TQuarn(MessageSink& messages, EngineFactory& engines)
    : Controls(*this), Interpreter(*this), messages_(&messages), engines_(engines) {
    CreateMainSection();
}

TQuarn::~TQuarn() {
    // Sections and controls go before the engine they were built on.
    FreeSections();
    Engine.reset();
}

void TQuarn::CreateMainSection() {
    auto main = std::make_unique<TZQSection>();
    main->Name = kMainSectionName;
    CurrentSection = main.get();
    Sections.push_back(std::move(main));
}

void TQuarn::FreeSections() {
    ReturnStack.clear();
    CurrentSection = nullptr;
    while (!Sections.empty()) Sections.pop_back();
}

void TQuarn::Run(const ScriptSource& source, bool checkOnly) {
    try {
        RunParts(source, checkOnly);
    } catch (...) {
        if (Engine) Engine->ShowWaitingMessages();
        throw;
    }
    if (Engine) Engine->ShowWaitingMessages();
}

void TQuarn::RunParts(const ScriptSource& source, bool checkOnly) {
    if (!source.FileName.empty() && !FileExists(ResolvePath(source.FileName)))
        FatalError(source.FileName + " script nem található.");
    ScriptName = source.FileName;
    if (Watch && source.FileName.empty()) Watch->FollowPath(ResolvePath(source.PackageName));
    bool again = false;
    int pass = 0;
    do {
        ++pass;
        Restart = false;
        reload_.PartStarts(source.FileName.empty());
        LoadPart(source);
        if (Engine) Engine->SetStopRequested(false);
        EnsureEngine();
        bool stopped = checkOnly;
        if (!checkOnly) {
            try {
                PlayWatchedPart(source);
                stopped = Engine->StopRequested();
            } catch (const ProcessExit&) {
                throw;  // its message has been shown
            } catch (const std::exception& e) {
                messages_->ShowFatal(Engine->ReportCaption(), Engine->FailureText());
                FreeSections();
                throw PlayFailure(e.what());
            }
        }
        FreeSections();
        // Only ENDPART loads the next part; any request to quit ends the play.
        again = Restart && stopped && !QuitPlayed;
        // A packaged script is loaded whole on every pass: a check ends after the second pass,
        // which meets what the first one made, as every later pass would.
        if (checkOnly && source.FileName.empty() && pass == 2) again = false;
        if (again) CreateMainSection();
    } while (again);
}

void TQuarn::LoadPart(const ScriptSource& source) {
    TZQLoader loader(*this);
    if (!source.FileName.empty())
        loader.LoadScriptFile(ResolvePath(source.FileName));
    else
        loader.LoadLines(ReadPackagedScript(source.PackageName, source.EntryName, *messages_),
                         source.PackageName + ":" + Cp1250ToUtf8(source.EntryName));
}

void TQuarn::ActivateScenes() {
    if (!Engine->Is2D()) return;
    for (const auto& s : Sections)
        if (s->Scene) s->Scene->Activate(true);
}

void TQuarn::DeactivateScenes() {
    if (!Engine->Is2D()) return;
    for (const auto& s : Sections)
        if (s->Scene) s->Scene->Deactivate();
}

void TQuarn::PlayPart() {
    // The scenes are deactivated however play ends, before the sections are freed.
    struct ActiveScenes {
        explicit ActiveScenes(TQuarn& q) : Quarn(q) { Quarn.ActivateScenes(); }
        ~ActiveScenes() { Quarn.DeactivateScenes(); }
        TQuarn& Quarn;
    } scenes(*this);
    HasAnimatedImage = Controls.HasAnimatedImage(*CurrentSection);
    Engine->RunFrameLoop();
}

void TQuarn::PlayWatchedPart(const ScriptSource& source) {
    PlayPart();
    while (reloadDue_ && !QuitPlayed) {
        reloadDue_ = false;
        Engine->SetStopRequested(false);
        if (reload_.Reload(source)) repaint_ = true;
        PlayPart();
    }
}

bool TQuarn::CreateEngine(const EngineSettings& settings) {
    // The engine lives for the whole process: a second engine line keeps it.
    if (EngineReady) {
        if (Reloading && !EngineAsked) EngineAsked = settings;
        return false;
    }
    EngineMade = settings;
    UseDirect3D = settings.UseDirect3D;
    std::string error;
    Engine = engines_.Create(settings, *this, error);
    if (!Engine) FatalError("Inicializálás hiba: " + error);
    EngineReady = true;
    Engine->SetCursorVisible(true);
    if (CurrentSection) Engine->PrepareSection(*CurrentSection);
    return true;
}

void TQuarn::LogicHook() {
    // A reload happens between frame loops, where no section is half played.
    if (Watch && Watch->ReloadDue(Engine->Time())) {
        reloadDue_ = true;
        Engine->SetStopRequested(true);
        return;
    }
    Interpreter.StepEffects();
    Interpreter.StepCommands();
    if (CurrentSection->Buttons) CurrentSection->Buttons->Update();
    if (!Dirty && Controls.ButtonStatesChanged(*CurrentSection)) Dirty = true;
}

void TQuarn::RenderHook() {
    // The accelerated engine draws every frame whole: cleared as CLEAR does, then drawn.
    Controls.Clear(*CurrentSection, CurrentSection->ClearColour);
    Controls.DrawPass();
    Dirty = false;
}

void TQuarn::FrameHook() {
    // After a reload no drawn control of the old version may stay on the screen.
    if (repaint_) Engine->RestoreBackground(0, 0, EngineMade.Width, EngineMade.Height);
    repaint_ = false;
    LogicHook();
    if (!Engine->Is2D()) return;  // the accelerated engine redraws the whole frame in its render call
    Engine->ClearFpsArea();
    if (Dirty || RedrawAlways || HasAnimatedImage) {
        Controls.ErasePass();
        Controls.DrawPass();
        Dirty = false;
    }
}

void TQuarn::ScriptError(const std::string& message, int32_t line) {
    const std::string text = message + " Sor:" + std::to_string(line);
    messages_->ShowFatal(kScriptCaption, text);
    throw ScriptExit(1, text);
}

void TQuarn::FatalError(const std::string& message, int exitCode) {
    messages_->ShowFatal(kScriptCaption, message);
    throw ScriptExit(exitCode, message);
}

void TQuarn::ShowWarning(const std::string& message) { messages_->Show(kScriptCaption, message); }

std::string TQuarn::TakeKeptValue(const std::string& name) {
    for (auto v = KeptVariables.begin(); v != KeptVariables.end(); ++v) {
        if (v->Name != name) continue;
        std::string value = std::move(v->Value);
        KeptVariables.erase(v);
        return value;
    }
    return {};
}

int32_t TQuarn::RunInt(std::string& params) {
    if (auto v = RunIntValue(RunParam(params))) return *v;
    ShowWarning("Hibás egész szám effekt paraméter.");
    return 0;
}

}  // namespace quarn
