#pragma once
// The script linter: reads a script file, every part of it and every file it includes, without
// playing it, and reports what would stop play and what would go wrong in it.
#include <string>

#include "script/lint/LintReport.h"

namespace quarn {

// fileName is the script as the command line names it (relative to the current folder). A
// package stands for the script stored in it under its own name (show.vtr holds show.qrn), whose
// lines are placed as show.vtr:show.qrn:LINE.
LintReport LintScript(const std::string& fileName);

// Only the packages the script names that are not there or are no packages: a show whose package
// was never made loads, without its pictures.
LintReport LintPackages(const std::string& fileName);

}  // namespace quarn
