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
    // Sorted by offset at the first lookup: most scripts are rebuilt
    // faithfully and never look a line up, and sorting the pairs of every
    // instruction of both scripts up front cost as much as compiling.
    mutable std::vector<std::pair<std::uint16_t, std::uint32_t>> lines_;
    mutable bool sorted_ = false;
    // Where each line of `text_` begins, found in one pass at the first
    // quote: finding a line by counting line feeds from the start made a
    // script whose functions all differ quadratic in its length.
    mutable std::vector<std::size_t> lineStarts_;
};

// `originalLines` knows the lines of the compiled script's instructions in
// its decompiled text, where that is known (it may be empty).
ScriptVerdict compareScripts(const CanonicalScript& original, const SourceLines& originalLines,
                             const CanonicalScript& rebuilt, const SourceLines& rebuiltLines);

// What compareScripts finds when every function and global of the rebuilt
// script is the same as the compiled one's and it has nothing more
// (hasCanonicalForm, canonical.hpp).
ScriptVerdict everyItemFaithful(const CanonicalScript& original);

// Where a function of the compiled script (`original`, its number
// `function` in the script) differs from its rebuilt partner, as the
// positions in original.code of the instructions that lie there, rising.
//
// Functions of as many instructions pair them by position. Otherwise the two
// are lined up from both ends: the instructions that match from the front
// and from the back are paired, the run left between them differs. Matching
// here leaves the jumps' targets aside at first, since code put in or left
// out moves every target behind it; a paired jump is then the same when its
// target is paired with the other's, counted from the front before the run
// and from the back after it. So one statement more or less in the rebuilt
// script names the place where it stands, not everything behind it (two
// such edits far apart name everything between them: a full alignment of
// two long functions would cost the product of their lengths). When the
// compiled function's run is empty (the rebuilt one has more), the
// instruction whose block runs into the extra code is named: the one in
// front of it, unless that one jumps, returns or ends the function. Nothing
// is named for functions that are the same.
std::vector<std::size_t> differingInstructions(const Function& original, std::uint32_t function,
                                               const Function& rebuilt);

// The words for what one instruction does, as the report uses them:
// "jumps to 01D2", "pushes the integer 5", "calls prints".
std::string describe(const Instruction& instruction);

}  // namespace kovrin::check
