// The player's entry: the command line, the script's source, and the exit code.
#include <cstdio>
#include <exception>
#include <memory>

#include "app/VideoExport.h"
#include "run/CommandLine.h"
#include "platform/Dialogs.h"
#include "platform/FileWatch.h"
#include "platform/MessageDesk.h"
#include "platform/MessageScreen.h"
#include "platform/ResolvePath.h"
#include "platform/StopSignal.h"
#include "run/ScriptFolder.h"
#include "platform/Window.h"
#include "run/InputScript.h"
#include "script/engines/Engine2D.h"
#include "script/engines/PlayEngineFactory.h"
#include "script/lint/Linter.h"
#include "script/MessageCatalogue.h"
#include "script/Messages.h"
#include "script/PackagedScript.h"
#include "script/Quarn.h"

namespace quarn {
namespace {

int PlayScript(const CommandLine& cl, EngineRunOptions options) {
    PlatformMessages messages;
    ScriptSource source;
    if (cl.Args.empty()) {
        const PackagedNames names = PackagedScriptNames(cl.ProgramName);
        source.PackageName = names.Package;
        source.EntryName = names.Entry;
        if (!FileExists(ResolvePath(source.PackageName))) {
            messages.ShowFatal("Quarn", "using: Quarn script.qrn");
            return 0;
        }
    } else {
        source.FileName = cl.Script();
    }
    PlayEngineFactory engines(std::move(options));
    TQuarn quarn(messages, engines);
    // Every message of the run says where in the script it came from, load faults caught below too;
    // a check says what each one means.
    const CatalogueGlossary glossary;
    const MessageDesk::PlacesLink placed(MessageDesk::Process(), quarn.Place, cl.Check ? &glossary : nullptr);
    try {
        if (cl.Watch) quarn.Watch = std::make_unique<ScriptWatch>(MakeFolderWatch());
        if (cl.Trace) quarn.Trace.SetSink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
        quarn.Run(source, cl.Check);
    } catch (const ProcessExit& e) {
        return e.Code;  // the message has been shown
    } catch (const PlayFailure&) {
        return 1;  // the failure report has been shown
    } catch (const std::exception& e) {
        // A fault while loading (a missing include file, a damaged package).
        messages.ShowFatal("Quarn", e.what());
        return 1;
    }
    return 0;
}

// What no window of the player could show (no engine was made, or it could not open its window) is
// shown in a small window of its own before the process ends.
int Play(const CommandLine& cl, EngineRunOptions options) {
    const int code = PlayScript(cl, std::move(options));
    ShowWaitingMessagesInOwnWindow(MessageDesk::Process().Waiting());
    return code;
}

// --lint: the findings on standard output; 1 when one of them is an error.
int Lint(const CommandLine& cl) {
    if (!FileExists(ResolvePath(cl.Script()))) {
        std::fprintf(stderr, "quarn: --lint: no such script: %s\n", cl.Script().c_str());
        return 2;
    }
    SetDialogsEnabled(false);
    const LintReport report = LintScript(cl.Script());
    std::fputs((cl.Json ? report.Json() : report.Text()).c_str(), stdout);
    return report.HasErrors() ? 1 : 0;
}

// --check: the load's messages on standard error; 1 for a load error, and for a package that the
// script names and that is not there, which loading only reports picture by picture.
int Check(const CommandLine& cl, EngineRunOptions options) {
    const int code = Play(cl, std::move(options));
    if (code != 0 || cl.Args.empty()) return code;
    return LintPackages(cl.Script()).HasErrors() ? 1 : 0;
}

// A run nobody watches (headless or exported) plays to QUIT, to --frames, to the end of the
// --input replay and its tail, or to ten minutes of presentation time.
void EndUnwatchedPlay(const CommandLine& cl, EngineRunOptions& options) {
    constexpr uint32_t kDefaultTailMs = 3000;
    constexpr uint32_t kPlayTimeCapMs = 10 * 60 * 1000;
    if (options.Input) options.InputTailMs = cl.TailMs.value_or(kDefaultTailMs);
    options.PlayTimeCapMs = kPlayTimeCapMs;
}

// Play in recording time into a video file.
int Export(const CommandLine& cl, EngineRunOptions options) {
    std::string error;
    const auto video = VideoExport::Create(ResolvePath(cl.Export), cl.ExportLossless, error);
    if (!video) {
        std::fprintf(stderr, "quarn: --export: %s\n", error.c_str());
        return 2;
    }
    options.ExportFrames = video.get();
    options.ExportSound = video.get();
    EndUnwatchedPlay(cl, options);
    // Ctrl-C ends play as the --frames limit would, so the file is finished and plays.
    CatchStopSignals();
    return video->Finish(Play(cl, std::move(options)));
}

}  // namespace
}  // namespace quarn

int main(int argc, char** argv) {
    using namespace quarn;
    std::string error;
    auto cl = ParseCommandLine(argc, argv, error);
    if (!cl) {
        std::fprintf(stderr, "quarn: %s\n", error.c_str());
        return 2;
    }
    if (cl->Help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (cl->Version) {
        std::printf("quarn %s\n", QUARN_VERSION);
        return 0;
    }
    // --check loads with the headless engine: no window, no sound card, messages on stderr. An
    // export plays headless too.
    const bool exporting = !cl->Export.empty();
    const bool headless = cl->Headless || cl->Check || exporting;
    SetHeadlessMode(headless);
    SetDialogsEnabled(!cl->NoDialogs && !headless);
    SetDebugOutputEnabled(cl->Debug);
    SetSwitchArguments(cl->Args);
    // After the switches are taken, so that they are read from the arguments as given.
    if (cl->ChangeDir) EnterScriptFolder(*cl);
    // Names in the script that the current folder lacks are looked up beside it. A packaged
    // script's package is in the current folder: that is the only folder its names are found in.
    const ScriptFolderLookup scriptFolder(cl->Script());
    if (cl->Lint) return Lint(*cl);

    EngineRunOptions options;
    options.FrameLimit = cl->Frames;
    options.ForceRecording = cl->Capture;
    options.Force555 = cl->Bits15;
    options.Mute = cl->Mute;
    options.AudioOut = cl->AudioOut;
    options.WindowScale = cl->Scale;
    options.MaxFps = cl->MaxFps;
    options.Headless = headless;
    if (!cl->InputFile.empty()) {
        options.Input = InputScript::Load(cl->InputFile, error);
        if (!options.Input) {
            std::fprintf(stderr, "quarn: %s\n", error.c_str());
            return 2;
        }
    }
    if (exporting) return Export(*cl, std::move(options));
    if (headless) EndUnwatchedPlay(*cl, options);
    if (cl->Check) return Check(*cl, std::move(options));
    return Play(*cl, std::move(options));
}
