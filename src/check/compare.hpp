// compareScripts: two compiled scripts in canonical form, compared function
// by function and global by global, each difference named where it first
// shows.
//
// The compiled script is the reference. Its functions are paired with the
// rebuilt script's in order, and so are its globals; main must be the same
// function of both. In a pair, the first instruction (or the first field of
// a global) that differs is the difference, told as what each script does
// there: "at 01A4 the compiled script jumps to 01D2; line 41 of the rebuilt
// source ("break;") jumps to 01C0". Offsets in the words are each script's
// own; lines come from the maps given, where they know them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/canonical.hpp"
#include "check/verdict.hpp"

namespace kovrin::check {

// For a script: the source line that made each instruction or record, and
// that source's text, so that a line can be quoted.
class SourceLines {
public:
    SourceLines() = default;
    // `label` names the source in the words ("the rebuilt source",
    // "retry.slt"); `lines` pairs code offsets with 1-based line numbers.
    SourceLines(std::string label, std::string_view text,
                std::vector<std::pair<std::uint16_t, std::uint32_t>> lines);

    const std::string& label() const { return label_; }
    // The line that made the instruction at `offset`; 0 when not known.
    std::uint32_t lineOf(std::uint16_t offset) const;
    // The text of a 1-based line without its indentation and trailing
    // blanks, shortened when long; empty when there is no such line.
    std::string quote(std::uint32_t line) const;

private:
    std::string label_;
    std::string_view text_;
    std::vector<std::pair<std::uint16_t, std::uint32_t>> lines_;  // sorted by offset
};

// `originalLines` knows the lines of the compiled script's instructions in
// its decompiled text, where that is known (it may be empty).
ScriptVerdict compareScripts(const CanonicalScript& original, const SourceLines& originalLines,
                             const CanonicalScript& rebuilt, const SourceLines& rebuiltLines);

// The words for what one instruction does, as the report uses them:
// "jumps to 01D2", "pushes the integer 5", "calls prints".
std::string describe(const Instruction& instruction);

}  // namespace kovrin::check
