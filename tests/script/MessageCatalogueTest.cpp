// The message catalogue: the table of docs/script-reference.md is the catalogue, row for row; a
// shown text finds its entry whatever varies in it; the linter's quoted messages carry their meaning.
#include "script/MessageCatalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "script/lint/LintReport.h"

namespace quarn {
namespace {

// One row of the reference table, split into its three cells. The test compares each cell with the
// catalogue entry at the same position.
struct DocRow {
    std::string Text, Meaning, Fix;
};

// The rows of the reference's message table: "| `text` | meaning | fix |".
std::vector<DocRow> DocumentedMessages() {
    // The path is built from QUARN_SOURCE_DIR, so the test does not depend on the working folder.
    // If the file does not open, getline fails at once and no rows are read. The size assertion
    // then fails against a non-empty catalogue.
    std::ifstream in(std::filesystem::path(QUARN_SOURCE_DIR) / "docs" / "script-reference.md");
    std::vector<DocRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        // A prefix test: rfind from position 0 only matches at the start, so only lines opening
        // with "| `" count as rows.
        if (line.rfind("| `", 0) != 0) continue;
        const size_t textEnd = line.find("` | ");
        // The meaning cell starts 4 characters after the closing backquote, past "` | ".
        const size_t meaningEnd = line.find(" | ", textEnd + 4);
        // Rows without both separators, or too short to hold a fix cell and the trailing " |", are
        // skipped. For example, "| `A` | m | f |" gives textEnd 4 and meaningEnd 9, with size 15 ≥
        // 14. The cells come out as "A", "m" and "f", because the fix is taken between meaningEnd
        // + 3 and the last two characters.
        if (textEnd == std::string::npos || meaningEnd == std::string::npos || line.size() < meaningEnd + 5) continue;
        rows.push_back({line.substr(3, textEnd - 3), line.substr(textEnd + 4, meaningEnd - textEnd - 4),
                        line.substr(meaningEnd + 3, line.size() - meaningEnd - 5)});
    }
    return rows;
}

TEST(MessageCatalogue, TheReferenceTableIsTheCatalogue) {
    const std::vector<DocRow> documented = DocumentedMessages();
    const auto catalogue = MessageCatalogue();
    // The comparison goes by position, so the table's row order must match the catalogue's. ASSERT
    // stops before indexing when the counts differ.
    ASSERT_EQ(documented.size(), catalogue.size());
    for (size_t i = 0; i < documented.size(); ++i) {
        EXPECT_EQ(documented[i].Text, catalogue[i].Text) << "row " << i + 1;
        EXPECT_EQ(documented[i].Meaning, catalogue[i].Meaning) << documented[i].Text;
        EXPECT_EQ(documented[i].Fix, catalogue[i].Fix) << documented[i].Text;
    }
}

// A catalogue entry matches shown texts whatever their variable part holds: a section name, a line
// number or a file name. A text without its variable part, or a message the catalogue lacks, finds
// nothing.
TEST(MessageCatalogue, AShownTextFindsItsEntry) {
    const struct {
        const char* Shown;
        const char* Meaning;  // null: not in the catalogue
    } cases[] = {
        {"Nem létező szekció: BOUNSE", "no such section"},
        {"Ismeretlen parancs: FOO Sor:12", "unknown command"},  // a load error's line
        {"Hibás szekciófej. Sor:3", "malformed section header"},
        {"BAL.BMP resource not found! (ReadByName, ReadByNumber)", "the package has no such entry"},
        {"BAL.BMP resource not found, package damaged! (ReadByName)", "the package is damaged"},
        {"[AnimPlay] Error during getting Media Stream Format. ", "the video has no picture that can be decoded"},
        {"[VT Sprite] Load error! File: NOPE.BMP", "the picture cannot be loaded"},
        {"x.qrn script nem található.", "script not found"},
        {"Nem létező szekció", nullptr},
        {"Hibás szekciófej. Sor:", nullptr},
        {"section never reached: BOUNCE", nullptr},
    };
    for (const auto& c : cases) {
        const MessageEntry* entry = FindMessage(c.Shown);
        if (!c.Meaning) {
            EXPECT_EQ(entry, nullptr) << c.Shown;
            // A text with no entry comes back from WithMeaning unchanged.
            EXPECT_EQ(WithMeaning(c.Shown), c.Shown);
            continue;
        }
        ASSERT_NE(entry, nullptr) << c.Shown;
        EXPECT_STREQ(entry->Meaning, c.Meaning) << c.Shown;
        // A matched text gets its meaning appended in parentheses.
        EXPECT_EQ(WithMeaning(c.Shown), std::string(c.Shown) + " (" + c.Meaning + ")");
    }
}

TEST(MessageCatalogue, LintQuotesThePlayersMessagesWithTheirMeaning) {
    LintReport report;
    report.Error({"show.qrn", 3}, "Nem létező szekció: BOUNSE");
    report.Warning({"show.qrn", 5}, "section never reached: BOUNCE");
    // The error quotes a catalogued message, so it gains its meaning. The warning's text has no
    // entry, so it gets no parentheses here and no "meaning" field in the JSON.
    EXPECT_EQ(report.Text(), "show.qrn:3: error: Nem létező szekció: BOUNSE (no such section)\n"
                             "show.qrn:5: warning: section never reached: BOUNCE\n");
    EXPECT_EQ(report.Json(), "[\n {\"file\": \"show.qrn\", \"line\": 3, \"severity\": \"error\", \"message\": "
                             "\"Nem létező szekció: BOUNSE\", \"meaning\": \"no such section\"},\n"
                             " {\"file\": \"show.qrn\", \"line\": 5, \"severity\": \"warning\", \"message\": "
                             "\"section never reached: BOUNCE\"}\n]\n");
}

}  // namespace
}  // namespace quarn
