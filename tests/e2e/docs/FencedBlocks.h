#pragma once
// The fenced examples of a Markdown page: each ``` ... ``` block with its place and a key that
// names it in the examples' table.
#include <string>
#include <string_view>
#include <vector>

namespace quarn::test {

struct FencedBlock {
    std::string File{};  // the page, as the table names it ("README.md", "docs/script-reference.md")
    int Line = 0;        // the line of the opening fence
    std::string Info{};  // the word after the opening fence ("sh"), or empty
    std::string Text{};  // the lines between the fences, each ended by '\n'
    std::string Key{};   // the first line of Text that is not blank, trimmed, its runs of blanks made one
};

// The blocks of a page's text, in order. A fence that is never closed throws std::runtime_error
// naming the file and line.
std::vector<FencedBlock> FencedBlocks(std::string_view text, const std::string& file);

// A line with its ends trimmed and every run of blanks inside made one blank.
std::string BlockKey(std::string_view line);

}  // namespace quarn::test
