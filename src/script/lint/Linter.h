#pragma once
// The script linter: reads a script file, every part of it and every file it includes, without
// playing it, and reports what would stop play and what would go wrong in it.
#include <string>

#include "script/lint/LintReport.h"

namespace quarn {

// fileName is the script as the command line names it (relative to the current folder).
LintReport LintScript(const std::string& fileName);

}  // namespace quarn
