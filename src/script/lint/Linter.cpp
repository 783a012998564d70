#include "script/lint/Linter.h"

#include "media/package/PackageScanner.h"
#include "platform/ResolvePath.h"
#include "script/lint/LintCollector.h"
#include "script/lint/LintModel.h"
#include "script/PackagedScript.h"
#include "script/Quarn.h"

namespace quarn {
namespace {

bool IsPackage(const std::string& fileName) {
    try {
        const std::string path = ResolvePath(fileName);
        return PackageScanner(path, fileName).MagicOk();
    } catch (const std::exception&) {
        return false;
    }
}

// Loads every part of the script through the player's loader into the model; what stops loading
// becomes an error of the report.
void Load(const std::string& fileName, LintModel& model, LintReport& report) {
    ScriptSource source{fileName, {}, {}};
    if (IsPackage(fileName)) source = {{}, fileName, PackagedScriptNames(fileName).Entry};
    LintCollector collector(model, report);
    LintEngineFactory engines(collector);
    LintMessages messages(collector, report, fileName);
    try {
        TQuarn quarn(messages, engines);
        quarn.Listener = &collector;
        quarn.Run(source, /*checkOnly=*/true);
    } catch (const ProcessExit&) {
        // Its message has become a finding already.
    } catch (const std::exception& e) {
        const LintPlace& place = collector.Place();
        report.Error(place.File.empty() ? LintPlace{fileName, 0} : place, e.what());
    }
}

}  // namespace

LintReport LintScript(const std::string& fileName) {
    LintModel model;
    LintReport report;
    Load(fileName, model, report);
    CheckSections(model, report);
    CheckVariables(model, report);
    CheckControls(model, report);
    CheckDrawing(model, report);
    CheckEffects(model, report);
    CheckFiles(model, report);
    return report;
}

LintReport LintPackages(const std::string& fileName) {
    LintModel model;
    LintReport scratch, report;
    Load(fileName, model, scratch);  // the load's own faults are the player's to show
    CheckPackages(model, report);
    return report;
}

}  // namespace quarn
