#include "script/lint/LintCollector.h"

#include "ddraw/DDraw.h"
#include "media/players/Music.h"
#include "platform/Cp1250.h"
#include "script/Params.h"

namespace quarn {
namespace {

// A command line may go on after its closing parenthesis: the loader ignores the rest, so a
// comment there can tell the linter that an effect is meant never to end.
bool MarkedEndless(const std::string& line) {
    const size_t close = line.find(')');
    if (close == std::string::npos) return false;
    const std::string rest = TrimScript(std::string_view(line).substr(close + 1));
    if (rest.rfind("//", 0) != 0) return false;
    return AsciiUpper(TrimScript(std::string_view(rest).substr(2))).rfind("ENDLESS", 0) == 0;
}

}  // namespace

void LintCollector::LineStarted(const std::string& file, int32_t line) { place_ = {file, line}; }

void LintCollector::LoadFault(const std::string& message) { report_.Error(place_, message); }

LintPart& LintCollector::Part() {
    if (!partOpen_) {
        model_.Parts.emplace_back();
        model_.Parts.back().Sections.emplace_back();  // the main section
        sections_.clear();
        controls_.clear();
        partOpen_ = true;
    }
    return model_.Parts.back();
}

LintSection& LintCollector::SectionOf(const TZQSection& section) {
    LintPart& part = Part();
    const auto it = sections_.find(&section);
    return part.Sections[it == sections_.end() ? 0 : it->second];
}

void LintCollector::SectionAdded(const TZQSection& section) {
    LintPart& part = Part();
    sections_[&section] = part.Sections.size();
    part.Sections.push_back({section.Name, place_, {}, {}});
}

void LintCollector::CommandAdded(const TZQSection& section, const TZQEffect& command) {
    int control = -1;
    if (const auto it = controls_.find(command.Control.get()); command.Control && it != controls_.end())
        control = it->second;
    SectionOf(section).Commands.push_back(
        {place_, command.Code, command.Keyword, command.Params, control, MarkedEndless(command.Source.Text)});
}

void LintCollector::VariableCreated(const std::string& name) {
    Part();
    model_.Variables.push_back({name, place_, model_.Parts.size() - 1});
}

std::unique_ptr<TZQControlObject> LintCollector::Create(const TZQSection& section, const ControlSpec& spec) {
    LintPart& part = Part();
    LintControl control{place_, SpecKind(spec), SpecName(spec), spec};
    if (model_.Accelerated() && Needs2DEngine(spec)) {
        // Play stops at this line under the accelerated engine.
        report_.Error(place_, "Control kind not available on this engine: " + std::string(SpecCommand(spec)));
        control.Refused = true;
    }
    const int index = static_cast<int>(part.Controls.size());
    part.Controls.push_back(std::move(control));
    SectionOf(section).Controls.push_back(index);
    if (SpecKind(spec) == TZQKind::None) return nullptr;
    // Later commands name the control; its record holds this object in place of a real one.
    auto object = std::make_unique<TZQControlObject>();
    controls_[object.get()] = index;
    return object;
}

void LintCollector::PartLoaded() {
    Part();  // a part without a line still has its main section
    partOpen_ = false;
}

void LintCollector::EngineChosen(const EngineSettings& settings) {
    if (model_.Engine) return;
    model_.Engine = LintEngineLine{place_, settings};
    // The 2D engine does not start on a display it cannot make, and play ends there.
    if (!settings.UseDirect3D)
        if (const std::string problem = DisplaySizeProblem(settings.Width, settings.Height); !problem.empty())
            report_.Error(place_, "SetDisplayMode: " + problem);
}

std::unique_ptr<TVTMP3> LintEngine::CreateMusic(const std::string&, bool) { return nullptr; }

}  // namespace quarn
