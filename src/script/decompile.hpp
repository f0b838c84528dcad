// decompile: the library's entry for a whole compiled script held in memory.
//
// Shells that are not the console tool (the checker, the web page, tests)
// call this: bytes in; the source text, the console messages and a map from
// output lines to code offsets out. It touches no file and no console, so
// the same call gives the same answer everywhere.
//
// The text is exactly what `kovrin` writes into the .slt file (the header
// comment names `inputName`), with '\n' line endings; the messages are
// exactly what it writes on the console for this one script (the
// "De-Compiling:" lines, the progress figure, the failure lines), without
// the run's banner and closing line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kovrin {

// For every line of a decompiled text, the code offsets of the instructions
// it was made from, in ascending order. A line that no instruction made (the
// header comment, blank lines, braces) has none. Code offsets count from the
// first byte after the 12-byte header, as in a listing.
//
// Stored flat: one array of offsets and, per line, where its run begins.
class LineMap {
public:
    std::size_t lineCount() const { return starts_.empty() ? 0 : starts_.size() - 1; }
    std::span<const std::uint16_t> offsetsOf(std::size_t line) const {
        if (line + 1 >= starts_.size()) return {};
        return {offsets_.data() + starts_[line], starts_[line + 1] - starts_[line]};
    }

    // Building, line by line: add the offsets of the current line, then end it.
    void addOffset(std::uint16_t offset) { offsets_.push_back(offset); }
    void endLine() {
        if (starts_.empty()) starts_.push_back(0);
        starts_.push_back(static_cast<std::uint32_t>(offsets_.size()));
    }
    void clear() {
        offsets_.clear();
        starts_.clear();
    }

private:
    std::vector<std::uint16_t> offsets_;
    std::vector<std::uint32_t> starts_;
};

enum class DecodeOutcome {
    Decoded,             // the whole script was decoded
    NotACompiledScript,  // the header was refused; only the header comment was written
    Failed,              // decoding stopped at something it could not read
    CutShort,            // the file ended before its code did; decoded as far as it goes
};

struct Decompiled {
    std::string text;
    std::string messages;
    LineMap lines;  // may be empty where the decoder does not yet record it
    DecodeOutcome outcome = DecodeOutcome::Decoded;
};

Decompiled decompile(std::span<const std::uint8_t> bytes, std::string_view inputName,
                     std::string_view outputName);

}  // namespace kovrin
