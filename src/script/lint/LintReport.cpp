/*
 * Collects the findings the checks add and renders them as text lines or as a JSON array. Error
 * and Warning both go through Add, which keeps findings in the order they arrive. Sorted drops
 * exact repeats and orders the rest by file and line. Text and Json both print from Sorted, while
 * HasErrors looks at every finding, repeats included.
 */
#include "script/lint/LintReport.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "script/MessageCatalogue.h"

namespace quarn {
namespace {

const char* SeverityWord(LintSeverity s) { return s == LintSeverity::Error ? "error" : "warning"; }

// A JSON string: quotes, backslashes and control characters escaped; UTF-8 passes through.
std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

}  // namespace

void LintReport::Error(const LintPlace& place, std::string message) {
    Add(place, LintSeverity::Error, std::move(message));
}

void LintReport::Warning(const LintPlace& place, std::string message) {
    Add(place, LintSeverity::Warning, std::move(message));
}

void LintReport::Add(const LintPlace& place, LintSeverity severity, std::string message) {
    findings_.push_back({place, severity, std::move(message)});
}

std::vector<LintFinding> LintReport::Sorted() const {
    std::vector<LintFinding> sorted;
    for (const LintFinding& f : findings_) {
        // A finding counts as a repeat only when its file, line, severity and message all equal
        // those of one already kept, so the first of each is kept. The search is linear over the
        // kept findings.
        const bool seen = std::any_of(sorted.begin(), sorted.end(), [&](const LintFinding& g) {
            return g.Place.File == f.Place.File && g.Place.Line == f.Place.Line && g.Severity == f.Severity &&
                   g.Message == f.Message;
        });
        if (!seen) sorted.push_back(f);
    }
    // The stable sort keeps findings on the same file and line in the order the checks added them.
    std::stable_sort(sorted.begin(), sorted.end(), [](const LintFinding& a, const LintFinding& b) {
        return std::tie(a.Place.File, a.Place.Line) < std::tie(b.Place.File, b.Place.Line);
    });
    return sorted;
}

bool LintReport::HasErrors() const {
    return std::any_of(findings_.begin(), findings_.end(),
                       [](const LintFinding& f) { return f.Severity == LintSeverity::Error; });
}

std::string LintReport::Text() const {
    std::string out;
    for (const LintFinding& f : Sorted())
        out += f.Place.File + ":" + std::to_string(f.Place.Line) + ": " + SeverityWord(f.Severity) + ": " +
               WithMeaning(f.Message) + "\n";
    return out;
}

std::string LintReport::Json() const {
    const std::vector<LintFinding> sorted = Sorted();
    std::string out = "[";
    for (size_t i = 0; i < sorted.size(); ++i) {
        const LintFinding& f = sorted[i];
        out += i ? ",\n " : "\n ";
        out += "{\"file\": " + JsonString(f.Place.File) + ", \"line\": " + std::to_string(f.Place.Line) +
               ", \"severity\": \"" + SeverityWord(f.Severity) + "\", \"message\": " + JsonString(f.Message);
        // A message of the player's own, quoted: its English meaning beside it.
        if (const MessageEntry* entry = FindMessage(f.Message)) out += ", \"meaning\": " + JsonString(entry->Meaning);
        out += "}";
    }
    // Two findings give "[\n {…},\n {…}\n]\n"; none gives "[]\n".
    return out + (sorted.empty() ? "]\n" : "\n]\n");
}

}  // namespace quarn
