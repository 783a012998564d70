#include "script/lint/Linter.h"

#include "script/lint/LintCollector.h"
#include "script/lint/LintModel.h"
#include "script/Quarn.h"

namespace quarn {

LintReport LintScript(const std::string& fileName) {
    LintModel model;
    LintReport report;
    LintCollector collector(model, report);
    LintEngineFactory engines(collector);
    LintMessages messages(collector, report, fileName);
    try {
        TQuarn quarn(messages, engines);
        quarn.Listener = &collector;
        quarn.Run({fileName, {}, {}}, /*checkOnly=*/true);
    } catch (const ProcessExit&) {
        // Its message has become a finding already.
    } catch (const std::exception& e) {
        const LintPlace& place = collector.Place();
        report.Error(place.File.empty() ? LintPlace{fileName, 0} : place, e.what());
    }
    CheckSections(model, report);
    CheckVariables(model, report);
    CheckControls(model, report);
    CheckFiles(model, report);
    return report;
}

}  // namespace quarn
