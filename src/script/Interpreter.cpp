/*
 * Plays the current section's command records each frame. StepEffects advances every active effect
 * up to the section's index, and StepCommands then plays one command after another until a wait
 * blocks, the section runs out or the per-frame cap is reached. The index names the last command
 * played, so a wait at that index holds the whole section. CALL, JUMP, RETURN and REPEATEDCALL
 * move CurrentSection and ReturnStack, and entering a section clears the flags of all its
 * commands. All state is shared through the TQuarn object.
 */
#include "script/Interpreter.h"

#include <algorithm>
#include <unordered_set>

#include "platform/Dialogs.h"
#include "platform/ResolvePath.h"
#include "platform/Spawn.h"
#include "platform/Cp1250.h"
#include "script/Keywords.h"
#include "script/Params.h"
#include "script/Quarn.h"

namespace quarn {
namespace {

// A script can make a frame play commands for ever (an endless REPEATEDCALL of a section without
// a wait). Past this many commands the frame ends and play goes on in the next one, so the
// window keeps answering and Escape still works.
constexpr int kMaxCommandsPerFrame = 100000;

// The commands that go on over frames: PlayCommand marks them Active and starts them, and
// StepEffects steps them in every later frame until they end.
bool IsEffect(int code) {
    switch (code) {
        case kMoveImage: case kImageAlpha: case kMoveImageAlpha: case kResizeImage: case kMoveResizeImage:
        case kMoveButton: case kButtonAlpha: case kMoveText: case kMoveAnim: case kMove3DObj:
        case kRot3DObjAlfa: case kRot3DObjBeta: case kRot3DObjGamma: case kZoom3D: case kShowMusicPos:
        case kShowTimer:
            return true;
        default:
            return false;
    }
}

// The order is the sign of a string compare: negative, zero or positive. Any operator outside the
// five named falls through to "<>", so callers check IsConditionOperator first. For example, an
// order of -1 with "<=" holds.
bool Holds(int order, const std::string& op) {
    if (op == "=") return order == 0;
    if (op == "<") return order < 0;
    if (op == "<=") return order <= 0;
    if (op == ">") return order > 0;
    if (op == ">=") return order >= 0;
    return order != 0;  // "<>"
}

// The match is case-sensitive: "MAILTO:" counts only in upper case and only at the start, while
// "://" counts anywhere in the target.
bool IsAddress(const std::string& target) {
    return target.find("://") != std::string::npos || target.rfind("MAILTO:", 0) == 0;
}

}  // namespace

// Condition checks this before Holds, so an unknown operator gives a warning instead of acting as
// "<>".
bool IsConditionOperator(const std::string& op) {
    return op == "=" || op == "<" || op == "<=" || op == ">" || op == ">=" || op == "<>";
}

uint32_t TZQInterpreter::Now() const { return quarn_.Engine->Time(); }

void TZQInterpreter::StepEffects() {
    TZQSection& section = *quarn_.CurrentSection;
    // Only commands up to the index have been reached. An index of -1 steps nothing, and an index
    // past the end is clamped to the last command.
    const int32_t last = std::min<int32_t>(section.Index, static_cast<int32_t>(section.Commands.size()) - 1);
    for (int32_t i = 0; i <= last; ++i) {
        TZQEffect& command = *section.Commands[static_cast<size_t>(i)];
        if (!command.Active) continue;
        const TZQPlace::Scope place(quarn_.Place, command.Source, section);
        // A running animation keeps the picture changing, so the frame is marked dirty. The
        // command stays active only while its control is still busy, and it is still stepped in
        // the frame it stops.
        if (command.Code == kPlayAnim) {
            quarn_.Dirty = true;
            command.Active = command.Control && command.Control->Busy();
        }
        quarn_.Controls.StepEffect(command);
    }
}

void TZQInterpreter::StepCommands() {
    // The cap counts commands played in this frame. A section that loops without a wait stops here
    // after 100000 commands and carries on in the next frame.
    for (int played = 0; played < kMaxCommandsPerFrame; ++played) {
        if (IsBlocked()) return;
        // This is read again on each pass because a CALL, JUMP or RETURN played on the last pass
        // may have changed the current section.
        TZQSection& section = *quarn_.CurrentSection;
        const auto count = static_cast<int32_t>(section.Commands.size());
        if (section.Index >= count) return;
        // The index moves before the play, so it always names the last command played. When it
        // reaches the count, nothing is played and the next pass returns.
        if (++section.Index < count) PlayCommand(*section.Commands[static_cast<size_t>(section.Index)]);
    }
}

bool TZQInterpreter::IsBlocked() {
    TZQSection& section = *quarn_.CurrentSection;
    // Only the command at the index can block. An index of -1, or one past the end, never blocks.
    if (section.Index < 0 || section.Index >= static_cast<int32_t>(section.Commands.size())) return false;
    TZQEffect& command = *section.Commands[static_cast<size_t>(section.Index)];
    const TZQPlace::Scope place(quarn_.Place, command.Source, section);
    const bool wasWaiting = command.Waiting;
    switch (command.Code) {
        case kWait:
            // A WAIT found not waiting, for example after entering its section cleared its flags,
            // starts again with its full time.
            if (command.Waiting)
                StepWait(command);
            else
                StartWait(command);
            break;
        case kWaitFor:
            command.Waiting = ControlBusy(command);
            break;
        case kWaitForPos:
            // A freed control ends the wait. On the first check the command only becomes waiting,
            // so the position is compared from the next frame on.
            if (!command.Control) {
                command.Waiting = false;
            } else if (!command.Waiting) {
                command.Waiting = true;
            } else {
                const TZQKind kind = ControlKind(command.Control.get());
                // For other kinds the flag is left as it is.
                if (kind == TZQKind::Animation || kind == TZQKind::Sound)
                    command.Waiting = quarn_.Controls.BeforePosition(command, kind, command.Target);
            }
            break;
        default:
            return false;
    }
    // The trace logs only the step from waiting to done. Commands other than the three waits never
    // block, whatever their Waiting flag holds.
    if (wasWaiting && !command.Waiting) quarn_.Trace.WaitEnded(command, Now());
    return command.Waiting;
}

void TZQInterpreter::StartWait(TZQEffect& command) {
    // RunInt takes the value off the front of the text, so it works on a copy and the stored
    // parameters stay whole for a restart.
    std::string params = command.Params;
    command.Remaining = static_cast<uint32_t>(quarn_.RunInt(params));
    command.LastTime = static_cast<int32_t>(Now());
    command.Waiting = true;
}

void TZQInterpreter::StepWait(TZQEffect& command) {
    const uint32_t now = Now();
    // Unsigned subtraction keeps the elapsed time right across a clock wrap. For example, LastTime
    // 1000, now 1250 and Remaining 400 leave 150. At 1400 the elapsed 150 is not below 150, so the
    // wait ends.
    const uint32_t elapsed = now - static_cast<uint32_t>(command.LastTime);
    // A wait of 0 still lasts until the clock moves at least one millisecond.
    if (elapsed == 0) return;
    command.LastTime = static_cast<int32_t>(now);
    if (elapsed < command.Remaining) {
        command.Remaining -= elapsed;
    } else {
        command.Remaining = 0;
        command.Waiting = false;
    }
}

void TZQInterpreter::PlayCommand(TZQEffect& command) {
    const TZQPlace::Scope place(quarn_.Place, command.Source, *quarn_.CurrentSection);
    quarn_.Trace.CommandPlayed(command);
    // A command whose control has been freed does nothing.
    if (command.Code >= kFirstControlCode && !command.Control) return;
    EngineLink& engine = *quarn_.Engine;
    // This is a copy: each RunParam takes the next value off the front of the text.
    std::string params = command.Params;
    switch (command.Code) {
        case kNothing:
        case kLowVidMem:
            break;
        case kEndPart:
            engine.SetStopRequested(true);
            break;
        case kQuit:
            quarn_.QuitPlayed = true;
            engine.PostQuit();
            break;
        case kWait:
            StartWait(command);
            break;
        case kWaitRetraceOn:
        case kWaitRetraceOff:
            engine.SetWaitRetrace(command.Code == kWaitRetraceOn);
            break;
        case kCursorOn:
        case kCursorOff:
            engine.SetCursorVisible(command.Code == kCursorOn);
            break;
        case kShowFps:
        case kHideFps:
            engine.SetShowFps(command.Code == kShowFps);
            break;
        case kRedrawAlways:
            quarn_.RedrawAlways = true;
            break;
        case kShowCallerControls:
            quarn_.CurrentSection->ShowCallerControls = true;
            break;
        case kCall:
        case kJump:
            // CALL pushes the current section for RETURN, and JUMP does not.
            EnterSection(RunParam(params), command.Code == kJump);
            break;
        case kRepeatedCall: {
            // The section name comes first, then the count. RepeatCount is read again when the
            // called section returns.
            const std::string section = RunParam(params);
            quarn_.RepeatCount = quarn_.RunInt(params);
            EnterSection(section, false);
            break;
        }
        case kIfCall:
        case kIfJump:
        case kIfSetValue:
            Condition(command);
            break;
        case kFreeSectionControls: {
            auto& controls = quarn_.CurrentSection->Controls;
            while (!controls.empty()) controls.pop_back();
            StopOrphanedEffects();
            break;
        }
        case kReturn:
            ReturnFromSection();
            break;
        case kExecute:
            Execute(RunParam(params));
            break;
        case kWinOpen:
            WinOpen(RunParam(params));
            break;
        case kLoadBackground: {
            const std::string package = RunParam(params);
            const std::string image = RunParam(params);
            quarn_.Controls.LoadBackground(*quarn_.CurrentSection, package, image);
            break;
        }
        case kSetValue:
            SetValue(params);
            break;
        case kWaitFor:
            command.Waiting = ControlBusy(command);
            break;
        case kWaitForPos: {
            // The position is read here, once: a bad number warns once, not every frame it waits.
            const TZQKind kind = ControlKind(command.Control.get());
            // Only animations and sounds have a position to wait for. Other kinds are marked
            // waiting without a target.
            if (kind == TZQKind::Animation || kind == TZQKind::Sound) command.Target = quarn_.RunInt(params);
            command.Waiting = true;
            break;
        }
        case kFree:
            FreeControl(command.Control.get());
            break;
        case kClear:
            quarn_.Controls.Clear(*quarn_.CurrentSection, static_cast<uint32_t>(quarn_.RunInt(params)));
            break;
        default:
            // An effect is started at once, in the frame it is played. Every other keyword goes to
            // the controls.
            if (IsEffect(command.Code)) {
                command.Active = true;
                quarn_.Controls.StepEffect(command);
            } else {
                quarn_.Controls.Play(command);
            }
            break;
    }
    if (command.Active)
        engine.SetStatusText("Nr: " + std::to_string(quarn_.CurrentSection->Index) + ", effect: " + command.Keyword);
}

void TZQInterpreter::EnterSection(const std::string& name, bool jump) {
    TZQSection* found = nullptr;
    // The first section with exactly this name is chosen.
    for (const auto& s : quarn_.Sections)
        if (s->Name == name) {
            found = s.get();
            break;
        }
    if (!found) quarn_.FatalError(WithName("Nem létező szekció: ", name));
    if (!jump) quarn_.ReturnStack.push_back(quarn_.CurrentSection);
    // Caller is set for a jump too. ControlKind walks these links, so the controls of calling
    // sections are still found.
    found->Caller = quarn_.CurrentSection;
    quarn_.CurrentSection = found;
    quarn_.Trace.SectionEntered(*found, jump);
    for (const auto& c : found->Commands) {
        // An effect stopped while it ran gives its control back, so that later effects and
        // WAITFOR on the control are not held for ever.
        if (IsEffect(c->Code) && c->Active && c->Started && c->Control) c->Control->ReleaseBusy();
        c->Waiting = c->Active = c->Started = false;
    }
    quarn_.HasAnimatedImage = quarn_.Controls.HasAnimatedImage(*found);
}

void TZQInterpreter::ReturnFromSection() {
    if (quarn_.ReturnStack.empty()) {
        quarn_.ShowWarning("Visszatérés (Return) hívás nélkül.");
        return;
    }
    const std::string returning = quarn_.CurrentSection->Name;
    // At -1, StepCommands moves to command 0 the next time this section is entered.
    quarn_.CurrentSection->Index = -1;
    quarn_.CurrentSection = quarn_.ReturnStack.back();
    quarn_.ReturnStack.pop_back();
    // The count is used up one per return. For example, a count of 3 re-enters at 3, 2 and 1, and
    // when it reaches 0 the section has played four times.
    if (quarn_.RepeatCount != 0) {
        // A negative count repeats without end: it stays as it is rather than wrap to a positive one.
        if (quarn_.RepeatCount > 0) --quarn_.RepeatCount;
        EnterSection(returning, false);
        return;
    }
    TZQSection& section = *quarn_.CurrentSection;
    // The section returned to gets its own background and clear colour back. It is marked dirty so
    // it is redrawn.
    if (quarn_.RestoreOnReturn) {
        if (!section.BackgroundImage.empty())
            quarn_.Controls.LoadBackground(section, section.BackgroundPackage, section.BackgroundImage);
        if (section.ClearColour != 0) quarn_.Controls.Clear(section, section.ClearColour);
        quarn_.Dirty = true;
    }
    quarn_.HasAnimatedImage = quarn_.Controls.HasAnimatedImage(section);
}

bool TZQInterpreter::ButtonClicked(const TVTButton* button) {
    // Only buttons of the current section answer. A click on any other button gives false.
    for (const auto& c : quarn_.CurrentSection->Controls) {
        if (c->Kind != TZQKind::Button || !c->Control) continue;
        const std::string* target = c->Control->ButtonTarget(button);
        if (!target) continue;
        const TZQPlace::Scope place(quarn_.Place, c->Source, *quarn_.CurrentSection);
        const std::string name = *target;
        // The target is trimmed and upper-cased, so "return" also returns. Any other name is
        // called and pushes a return entry.
        if (AsciiUpper(TrimScript(name)) == "RETURN")
            ReturnFromSection();
        else
            EnterSection(name, false);
        return true;
    }
    return false;
}

TZQVariable* TZQInterpreter::FindVariable(const std::string& name) const {
    // The match is exact and case-sensitive. Null means no variable of that name exists.
    for (auto& v : quarn_.Variables)
        if (v.Name == name) return &v;
    return nullptr;
}

TZQKind TZQInterpreter::ControlKind(const TZQControlObject* control) const {
    // Caller links can form a cycle; each section is searched once.
    std::unordered_set<const TZQSection*> visited;
    // The search covers the current section, then each caller in turn. None means the control is
    // freed or lies outside this chain.
    for (const TZQSection* s = quarn_.CurrentSection; s && visited.insert(s).second; s = s->Caller)
        for (const auto& c : s->Controls)
            if (c->Control.get() == control) return c->Kind;
    return TZQKind::None;
}

bool TZQInterpreter::ControlBusy(const TZQEffect& command) const {
    if (!command.Control) return false;
    // A control that is not found counts as not busy, so a WAITFOR on it ends.
    switch (ControlKind(command.Control.get())) {
        case TZQKind::Image:
        case TZQKind::Button:
        case TZQKind::Text:
        case TZQKind::Animation:
        case TZQKind::Sound:
            return command.Control->Busy();
        default:
            return false;
    }
}

void TZQInterpreter::Condition(TZQEffect& command) {
    // The parameters are read in order: the variable, the operator and the value, then either a
    // target variable and new value for IFSETVALUE or a section name. All of them are read before
    // the operator is checked.
    std::string params = command.Params;
    const std::string name = RunParam(params);
    const std::string op = RunParam(params);
    const std::string value = RunParam(params);
    TZQVariable* variable = FindVariable(name);
    if (!variable) {
        quarn_.ShowWarning(WithName("Változó nem létezik: ", name));
        return;
    }
    TZQVariable* target = nullptr;
    std::string section, newValue;
    if (command.Code == kIfSetValue) {
        const std::string targetName = RunParam(params);
        newValue = RunParam(params);
        target = FindVariable(targetName);
        if (!target) {
            quarn_.ShowWarning(WithName("Változó nem létezik: ", targetName));
            return;
        }
    } else {
        section = RunParam(params);
    }
    if (!IsConditionOperator(op)) {
        quarn_.ShowWarning(WithName("Érvénytelen operátor: ", op));
        return;
    }
    // Text comparison by byte after upper-casing the accented letters too: "10" < "9".
    const int order = Cp1250Upper(variable->Value).compare(Cp1250Upper(value));
    if (!Holds(order, op)) return;
    if (command.Code == kIfSetValue)
        target->Value = newValue;
    else
        EnterSection(section, command.Code == kIfJump);
}

void TZQInterpreter::SetValue(std::string params) {
    const std::string name = RunParam(params);
    const std::string value = RunParam(params);
    // Only existing variables are set. An unknown name gives a warning and never creates one.
    if (TZQVariable* v = FindVariable(name))
        v->Value = value;
    else
        quarn_.ShowWarning(WithName("Változó nem létezik: ", name));
}

void TZQInterpreter::StopOrphanedEffects() {
    // Commands reach their controls through references that read null once the control is freed;
    // an effect left without its control stops, in whichever section it stands.
    for (const auto& s : quarn_.Sections)
        for (const auto& c : s->Commands)
            if (c->Code >= kFirstControlCode && !c->Control) c->Active = false;
}

void TZQInterpreter::FreeControl(TZQControlObject* control) {
    // Only the current section's list is searched. A control owned by a calling section is not
    // freed here.
    auto& controls = quarn_.CurrentSection->Controls;
    const auto it = std::find_if(controls.begin(), controls.end(), [&](const auto& c) { return c->Control.get() == control; });
    if (it == controls.end()) return;
    controls.erase(it);
    StopOrphanedEffects();
}

void TZQInterpreter::Execute(const std::string& commandLine) {
    // Started without a shell: the parameter can name one program and its arguments, nothing more.
    std::string error;
    // A failure is only written to the debug output, and play goes on.
    if (!SpawnDetached(Cp1250ToUtf8(commandLine), &error)) DebugOutput("EXECUTE " + Cp1250ToUtf8(commandLine) + ": " + error);
}

void TZQInterpreter::WinOpen(const std::string& target) {
    // An address is passed on as it is, converted to UTF-8. Any other target is resolved as a
    // script path.
    const std::string resolved = IsAddress(target) ? Cp1250ToUtf8(target) : ResolveScriptPath(target);
    std::string error;
    if (!OpenWithDesktop(resolved, &error)) DebugOutput("WINOPEN " + resolved + ": " + error);
}

}  // namespace quarn
