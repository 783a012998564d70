#pragma once
// The linter's findings: where, how grave, what. Printed one per line as FILE:LINE: error|warning:
// message, or as a JSON array for editors; both sorted by file and line. A message that quotes one
// of the player's own has its English meaning beside it: "(no such section)" after it, a
// "meaning" in JSON.
#include <cstdint>
#include <string>
#include <vector>

namespace quarn {

// A line of a script file. File is the file-system name as the loader opened it (UTF-8).
struct LintPlace {
    std::string File;
    int32_t Line = 0;
};

// Errors stop play (or loading); warnings are faults play goes on after.
enum class LintSeverity { Error, Warning };

struct LintFinding {
    LintPlace Place;
    LintSeverity Severity = LintSeverity::Error;
    std::string Message;  // UTF-8
};

class LintReport {
public:
    void Error(const LintPlace& place, std::string message);
    void Warning(const LintPlace& place, std::string message);
    void Add(const LintPlace& place, LintSeverity severity, std::string message);

    // Sorted by file, then line; findings of one line keep the order in which they were found, and
    // a finding made twice (one name written twice on a line) is given once.
    std::vector<LintFinding> Sorted() const;
    bool HasErrors() const;

    std::string Text() const;
    std::string Json() const;

private:
    std::vector<LintFinding> findings_;
};

}  // namespace quarn
