// The linter's checks of control flow and variables: what play finds only when it gets there.
#include <deque>

#include "platform/Cp1250.h"
#include "script/Interpreter.h"
#include "script/Keywords.h"
#include "script/lint/LintModel.h"
#include "script/Messages.h"
#include "script/Params.h"

namespace quarn {
namespace {

// The parameter that names the section a command enters; -1 for commands that enter none.
int TargetParam(int code) {
    switch (code) {
        case kCall:
        case kJump:
        case kRepeatedCall:
            return 0;
        case kIfCall:
        case kIfJump:
            return 3;
        default:
            return -1;
    }
}

bool IsCondition(int code) { return code == kIfCall || code == kIfJump || code == kIfSetValue; }

// A way into a section: the name play looks it up by, and the line that gives the name.
struct Edge {
    std::string Target;  // as play looks it up
    LintPlace Place;
};

// The sections a section leads to: by its commands and by the buttons created in it (a button
// answers while its section is current). Buttons that return lead nowhere.
std::vector<Edge> EdgesOf(const LintPart& part, const LintSection& section) {
    std::vector<Edge> edges;
    for (const LintCommand& c : section.Commands)
        if (const int p = TargetParam(c.Code); p >= 0) edges.push_back({RunParamAt(c.Params, p), c.Place});
    for (const int i : section.Controls) {
        const LintControl& control = part.Controls[size_t(i)];
        const auto* button = std::get_if<ButtonSpec>(&control.Spec);
        if (!button || control.Refused) continue;
        if (AsciiUpper(TrimScript(button->Target)) == "RETURN") continue;
        edges.push_back({button->Target, control.Place});
    }
    return edges;
}

int FindSection(const LintPart& part, const std::string& name) {
    for (size_t i = 1; i < part.Sections.size(); ++i)
        if (part.Sections[i].Name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace

std::vector<std::vector<size_t>> EnteredFrom(const LintPart& part) {
    std::vector<std::vector<size_t>> from(part.Sections.size());
    for (size_t s = 0; s < part.Sections.size(); ++s)
        for (const Edge& e : EdgesOf(part, part.Sections[s]))
            if (const int to = FindSection(part, e.Target); to >= 0) from[size_t(to)].push_back(s);
    return from;
}

int EnteredSection(const LintPart& part, const LintCommand& command) {
    const int p = TargetParam(command.Code);
    return p < 0 ? -1 : FindSection(part, RunParamAt(command.Params, p));
}

std::string SectionTitle(const LintPart& part, size_t section) {
    if (section == 0) return "the main section";
    // Appended piece by piece: GCC 12 sees an overlapping copy in "[" + name + "]" where there is none.
    std::string title = "[";
    title += Cp1250ToUtf8(part.Sections[section].Name);
    title += ']';
    return title;
}

std::string RunParamAt(const std::string& params, int n) {
    std::string rest = params;
    std::string param;
    for (int i = 0; i <= n; ++i) param = RunParam(rest);
    return param;
}

bool RunFlagAt(const std::string& params, int n) {
    std::string rest = params;
    for (int i = 0; i < n; ++i) RunParam(rest);
    return RunFlag(rest);
}

void CheckSections(const LintModel& model, LintReport& report) {
    for (const LintPart& part : model.Parts) {
        std::vector<bool> reached(part.Sections.size(), false);
        std::deque<size_t> queue{0};
        reached[0] = true;
        // Every target is checked once, from every section, reached or not: play stops on a
        // missing one whenever it is met.
        std::vector<std::vector<Edge>> edges;
        for (const LintSection& s : part.Sections) {
            edges.push_back(EdgesOf(part, s));
            for (const Edge& e : edges.back())
                if (FindSection(part, e.Target) < 0)
                    report.Error(e.Place, WithName("Nem létező szekció: ", e.Target));
        }
        while (!queue.empty()) {
            const size_t from = queue.front();
            queue.pop_front();
            for (const Edge& e : edges[from]) {
                const int to = FindSection(part, e.Target);
                if (to < 0 || reached[size_t(to)]) continue;
                reached[size_t(to)] = true;
                queue.push_back(size_t(to));
            }
        }
        for (size_t i = 1; i < part.Sections.size(); ++i)
            if (!reached[i])
                report.Warning(part.Sections[i].Place, WithName("section never reached: ", part.Sections[i].Name));
    }
}

void CheckVariables(const LintModel& model, LintReport& report) {
    std::vector<bool> used(model.Variables.size(), false);
    for (size_t p = 0; p < model.Parts.size(); ++p) {
        for (const LintSection& s : model.Parts[p].Sections) {
            for (const LintCommand& c : s.Commands) {
                std::vector<std::string> names;
                if (c.Code == kSetValue || IsCondition(c.Code)) names.push_back(RunParamAt(c.Params, 0));
                if (c.Code == kIfSetValue) names.push_back(RunParamAt(c.Params, 3));
                for (const std::string& name : names) {
                    // A variable exists from the load of the part that creates it on.
                    bool exists = false;
                    for (size_t v = 0; v < model.Variables.size(); ++v) {
                        if (model.Variables[v].Name != name || model.Variables[v].Part > p) continue;
                        used[v] = exists = true;
                    }
                    if (!exists) report.Warning(c.Place, WithName("Változó nem létezik: ", name));
                }
                if (IsCondition(c.Code)) {
                    const std::string op = RunParamAt(c.Params, 1);
                    if (!IsConditionOperator(op)) report.Warning(c.Place, WithName("Érvénytelen operátor: ", op));
                }
            }
        }
    }
    for (size_t v = 0; v < model.Variables.size(); ++v) {
        const LintVariable& variable = model.Variables[v];
        if (!used[v]) report.Warning(variable.Place, WithName("variable never used: ", variable.Name));
    }
}

}  // namespace quarn
