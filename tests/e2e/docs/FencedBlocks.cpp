/*
 * Walks the page line by line, keeping at most one open block. A fence line opens a new block when
 * none is open and otherwise closes the open one, whatever its info. Lines in between are added to
 * the open block's text, and its key comes from the first of them that is not blank. A block still
 * open at the end throws.
 */
#include "FencedBlocks.h"

#include <stdexcept>

namespace quarn::test {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The info string when the line opens or closes a fence (up to three blanks, then ```).
bool Fence(std::string_view line, std::string& info) {
    size_t indent = 0;
    while (indent < line.size() && indent < 3 && line[indent] == ' ') ++indent;
    if (line.substr(indent, 3) != "```") return false;
    info = BlockKey(line.substr(indent + 3));
    return true;
}

}  // namespace

std::string BlockKey(std::string_view line) {
    std::string key;
    for (const char c : line) {
        if (!IsBlank(c))
            key += c;
        else if (!key.empty() && key.back() != ' ')
            key += ' ';
    }
    // Leading blanks are never added, so only one trailing blank can remain: "a \t b " becomes "a
    // b".
    if (!key.empty() && key.back() == ' ') key.pop_back();
    return key;
}

std::vector<FencedBlock> FencedBlocks(std::string_view text, const std::string& file) {
    std::vector<FencedBlock> blocks;
    FencedBlock* open = nullptr;
    int lineNo = 0;
    for (size_t start = 0; start < text.size();) {
        // A last line without '\n' runs to the end of the text; a final '\n' adds no empty line,
        // because start then reaches the size.
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNo;
        std::string info;
        if (Fence(line, info)) {
            if (open) {
                open = nullptr;
            } else {
                blocks.push_back({.File = file, .Line = lineNo, .Info = info});
                // The pointer stays valid because nothing is pushed while a block is open.
                open = &blocks.back();
            }
        } else if (open) {
            if (open->Key.empty()) open->Key = BlockKey(line);
            open->Text.append(line).append("\n");
        }
    }
    if (open) throw std::runtime_error(file + ":" + std::to_string(open->Line) + ": the fenced block is never closed");
    return blocks;
}

}  // namespace quarn::test
