// The fenced blocks of a page as the examples' table sees them.
#include <gtest/gtest.h>

#include <stdexcept>

#include "FencedBlocks.h"

namespace quarn::test {
namespace {

TEST(FencedBlocks, EachBlockKeepsItsPlaceInfoTextAndFirstLineAsKey) {
    const std::vector<FencedBlock> blocks = FencedBlocks(
        "# Page\n"
        "```sh\n"
        "quarn   --check  show.qrn\t# comment \n"
        "quarn --lint show.qrn\n"
        "```\n"
        "text\n"
        "   ```\n"
        "\n"
        "  [ABOUT]\n"
        "```\n"
        "```\n"
        "```\n",
        "page.md");
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].File, "page.md");
    EXPECT_EQ(blocks[0].Line, 2);
    EXPECT_EQ(blocks[0].Info, "sh");
    EXPECT_EQ(blocks[0].Text, "quarn   --check  show.qrn\t# comment \nquarn --lint show.qrn\n");
    // The tab and the runs of spaces fold to one blank and the trailing blank goes, while Text
    // keeps the line as written.
    EXPECT_EQ(blocks[0].Key, "quarn --check show.qrn # comment");
    EXPECT_EQ(blocks[1].Line, 7) << "a fence may stand three blanks in";
    EXPECT_EQ(blocks[1].Key, "[ABOUT]") << "the first line that is not blank";
    EXPECT_EQ(blocks[2].Text, "");
    EXPECT_EQ(blocks[2].Key, "");
}

TEST(FencedBlocks, AFenceNeverClosedNamesItsLine) {
    try {
        FencedBlocks("a\n```\nQUIT\n", "page.md");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // The message names the line of the opening fence, 2, not the last line of the page.
        EXPECT_STREQ(e.what(), "page.md:2: the fenced block is never closed");
    }
}

}  // namespace
}  // namespace quarn::test
