#pragma once
// What the linter knows of a loaded script: every part's sections with their commands and the
// controls their lines created, the variables, and the engine, each with the line that made it.
// Names and parameters are script data (Windows-1250), as the loader read them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "script/ControlSpecs.h"
#include "script/EngineLink.h"
#include "script/lint/LintReport.h"
#include "script/Records.h"

namespace quarn {

// A creation line of a control or a background (Kind None).
struct LintControl {
    LintPlace Place;
    TZQKind Kind = TZQKind::None;
    std::string Name;
    ControlSpec Spec;
    bool Refused = false;  // the engine in use cannot carry it out
};

struct LintCommand {
    LintPlace Place;
    int Code = 0;
    std::string Keyword;
    std::string Params;
    int Control = -1;  // index in the part's Controls; -1 for a command without one
    // The line ends in a comment that says the effect is meant never to end ("// endless").
    bool MarkedEndless = false;
};

struct LintSection {
    std::string Name;
    LintPlace Place;  // line 0 for the main section, which no header opens
    std::vector<LintCommand> Commands;
    std::vector<int> Controls;  // indices in the part's Controls, creation lines in this section
};

// One part of the script (up to ENDPART or the end); its main section comes first.
struct LintPart {
    std::vector<LintSection> Sections;
    std::vector<LintControl> Controls;
};

struct LintVariable {
    std::string Name;
    LintPlace Place;
    size_t Part = 0;  // variables live on into later parts
};

struct LintEngineLine {
    LintPlace Place;
    EngineSettings Settings;
};

struct LintModel {
    std::vector<LintPart> Parts;
    std::vector<LintVariable> Variables;
    // The engine the first engine creation chose: a CREATEENGINE line, or the default engine made
    // for the first control or before play.
    std::optional<LintEngineLine> Engine;
    bool Accelerated() const { return Engine && Engine->Settings.UseDirect3D; }
};

// The checks, each over the whole model.
// Calls, jumps, their conditional forms and buttons naming no section; sections never reached.
void CheckSections(const LintModel& model, LintReport& report);
// Variables used but never created or created but never used, and invalid operators.
void CheckVariables(const LintModel& model, LintReport& report);
// Commands on controls of the wrong kind, controls never shown, WAITFOR that never ends.
void CheckControls(const LintModel& model, LintReport& report);
// Files and package entries the script names: missing, unreadable, or ambiguous in letter case.
void CheckFiles(const LintModel& model, LintReport& report);
// Only the packages the script names that are not there or are no packages.
void CheckPackages(const LintModel& model, LintReport& report);
// Effects and waits whose numbers make them never end or are no numbers, effects that a RETURN or
// JUMP cuts short (and the waits for them that then never end), and moves to where the control
// already stands.
void CheckEffects(const LintModel& model, LintReport& report);
// Controls of other sections that a section acts on while it does not draw them.
void CheckDrawing(const LintModel& model, LintReport& report);

// The sections of a part that may enter each of its sections (by a command or a button), by index.
std::vector<std::vector<size_t>> EnteredFrom(const LintPart& part);
// The section a command enters, by index; -1 for a command that enters none or names no section.
int EnteredSection(const LintPart& part, const LintCommand& command);
// How a section is named in findings: [NAME], or "the main section".
std::string SectionTitle(const LintPart& part, size_t section);

// The n-th parameter (from 0) of a command's parameter text, as the run-time reader gives it.
std::string RunParamAt(const std::string& params, int n);
// The n-th parameter read as a run-time flag.
bool RunFlagAt(const std::string& params, int n);

}  // namespace quarn
