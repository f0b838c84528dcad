// LineMap: for every line of a decompiled text, the code offsets of the
// instructions it was made from.
//
// Lines are counted by line feed over the whole text, from 0: line n is the
// text after the n-th line feed up to and including the next one, so the
// 16 lines of the header comment are lines 0 to 15 and a text ending in a
// line feed has exactly as many lines as line feeds. Each instruction of a
// function belongs to the line written for the statement it is part of: an
// operand or operator to the statement that uses its value, a jump to the
// line of its statement (a closing brace for a jump back to a loop's test
// or over an else part), a statement boundary to the statement it begins.
// A global declaration line holds the offset of its record, a line that
// reports an unknown record tag that tag's offset. A line that no
// instruction made (the header comment, blank lines, function headers,
// opening braces, braces that close no instruction, labels, inserted do
// lines) has none. Within a line, offsets stand in the order of the code.
// Code offsets count from the first byte after the 12-byte header, as in a
// listing, and are 16-bit: in a code area above 64 KB they come round again.
//
// Stored flat: one array of offsets and, per line, where its run begins.
// Only a caller that asks for a map pays for one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kovrin {

class LineMap {
public:
    std::size_t lineCount() const { return starts_.empty() ? 0 : starts_.size() - 1; }
    std::span<const std::uint16_t> offsetsOf(std::size_t line) const {
        if (line + 1 >= starts_.size()) return {};
        return {offsets_.data() + starts_[line], starts_[line + 1] - starts_[line]};
    }

    // Building, line by line: add the offsets of the current line, then end it.
    void addOffset(std::uint16_t offset) { offsets_.push_back(offset); }
    void addOffsets(std::span<const std::uint16_t> offsets) {
        offsets_.insert(offsets_.end(), offsets.begin(), offsets.end());
    }
    void endLine() {
        if (starts_.empty()) starts_.push_back(0);
        starts_.push_back(static_cast<std::uint32_t>(offsets_.size()));
    }
    // Ends `n` lines that have no offsets.
    void endLines(std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) endLine();
    }
    void clear() {
        offsets_.clear();
        starts_.clear();
    }

private:
    std::vector<std::uint16_t> offsets_;
    std::vector<std::uint32_t> starts_;
};

}  // namespace kovrin
