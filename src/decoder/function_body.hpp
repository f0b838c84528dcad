// FunctionBody: one decoded function as statement records, before it is
// laid out as text.
//
// The decoder makes one record per line of the function's body, in the
// order of the code: the line's kind (what statement or piece of a
// statement it is), its depth (the nesting level of the statement, one
// level for the function's own statements), its text where the kind has one
// (an expression, a declaration, a condition, a label's name) and the code
// offsets of the instructions it came from. Nothing in a record is laid
// out: keywords, punctuation around the texts, braces, indentation and
// where each kind stands on its line are the printer's (printer.hpp). What
// the records hold of the layout is only what the code decides: which
// lines there are, in which order, at which depth, and where a blank line
// separates them. The texts are expressions as they read, their own spacing
// included, and declarations as the declaration lines of a script read.
//
// Two constructs are recognised only after the records they touch exist: a
// do/while loop, whose test follows its body, and the target of a backward
// goto. They become insertions by position, placed in front of the first
// record of the instruction at a code offset, and do/while bodies are
// noted as ranges of records, one level deeper when printed. Whether a
// block is an if or a while is settled by setting its head's kind when
// the block ends.
//
// Records are found by their index, which only grows while a function is
// decoded: an insertion holds the index of the first record made for the
// instruction at its offset. Where the decoder gives up open statements (a
// function that ends inside a block, a statement that fails) their records
// are taken out and later indices are not moved: the texts placed by index
// then stand where the decoder counted them.
//
// Texts are kept in one buffer, each record holding where its text lies.
// The buffer is limited to 4 GB, as one expression text is.
//
// Beside the records, the decoder notes what the check of the jumps needs
// once the function is complete (jump_check.hpp): the record and target of
// every continue and break (a goto is a goto whatever holds it), the braces, the targets of every while
// loop, the record and offset of every do/while test, and the target of
// every label line. They are a few entries a loop or a jump, noted as the records are
// made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/text_buffer.hpp"

namespace kovrin {

enum class LineKind : std::uint8_t {
    Blank,        // an empty line
    Declaration,  // a local's declaration, its text as it stands
    Expression,   // an expression statement: the expression
    IfHead,       // an if: its condition
    WhileHead,    // a while: its condition
    // A head whose block never ended (the function ended or failed in it):
    // its condition as it stood, without a keyword.
    OpenHead,
    OpenBrace,
    CloseBrace,
    Else,
    Return,       // a return without a value
    ReturnValue,  // a return of the text's value
    DoWhileTest,  // the test that ends a do/while body: its condition
    Continue,
    Break,
    Goto,         // the text is the label's name
    Label,        // a forward goto's target: the label's name
    UnknownTag,   // the function stops at an opcode it cannot read (`tag`)
    TooDeep,      // the function stops at a block nested too deep
};

struct Line {
    LineKind kind;
    // The text may hold the mark of a global named later
    // (later_globals.hpp); a record without it holds none.
    bool laterGlobal;
    std::uint16_t tag;        // for UnknownTag: the opcode
    std::int32_t depth;       // nesting level
    std::uint32_t textBegin;  // the record's text in FunctionBody::text
    std::uint32_t textSize;
    std::uint32_t offsetsBegin;  // its code offsets in FunctionBody::offsets
    std::uint32_t offsetsEnd;
};

// A text to print in front of the record of the instruction at `offset`.
struct Insertion {
    std::uint16_t offset;
    std::int32_t depth;  // a do line: its depth
    std::string label;   // a label line, when not empty
    // The first record of the instruction at `offset`, once the function is
    // decoded; -1 where no instruction was decoded there.
    std::int32_t record = -1;
};

// What a continue, break or goto line was printed as.
enum class JumpWord : std::uint8_t { Continue, Break, Goto };

// The kind of a line written as `word`.
constexpr LineKind jumpLineKind(JumpWord word) {
    return word == JumpWord::Continue ? LineKind::Continue : word == JumpWord::Break ? LineKind::Break : LineKind::Goto;
}

// A line written as a continue or a break.
struct JumpLine {
    std::uint32_t record;
    std::uint16_t offset;    // the jump instruction's
    std::uint16_t target;
    std::size_t position;    // the jump's first byte in the code area
    JumpWord word;
};

// A while loop: its head's record, where its continue and break go.
struct WhileLoop {
    std::uint32_t head;
    std::uint16_t continueTarget;  // the backward jump that made it a loop
    std::uint16_t breakTarget;     // the conditional jump's target
};

// A do/while test: the "} while" record it wrote, and where it stands.
struct DoTest {
    std::uint32_t record;
    std::uint16_t offset;
    std::size_t position;
};

// A label line in the records (not an insertion), for its target.
struct LabelLine {
    std::uint32_t record;
    std::uint16_t target;
};

struct FunctionBody {
    std::vector<Line> lines;
    TextBuffer text;
    // The offsets of the instructions decoded, in the order of the code;
    // each record takes those made since the last record that took any.
    std::vector<std::uint16_t> offsets;
    std::uint32_t offsetsTaken = 0;

    std::vector<Insertion> insertions;           // in the order recorded
    std::vector<std::pair<int, int>> doRanges;   // [first, end) records, one level deeper

    std::vector<std::string> paramNames;
    std::vector<std::string> paramTypes;  // "int", "str", or "" while untyped

    std::vector<JumpLine> jumps;
    // The records that are "{", and those that are "}" with kClosingBrace set.
    static constexpr std::uint32_t kClosingBrace = 0x80000000u;
    std::vector<std::uint32_t> braces;
    std::vector<WhileLoop> whileLoops;
    std::vector<DoTest> doTests;
    std::vector<LabelLine> labelLines;

    std::string_view textOf(const Line& line) const {
        return text.view().substr(line.textBegin, line.textSize);
    }
    std::uint32_t textSize() const {
        if (text.size() > 0xFFFFFFFFu) [[unlikely]] tooLong();
        return static_cast<std::uint32_t>(text.size());
    }
    [[noreturn]] static void tooLong() { throw std::length_error("function text longer than 4 GB"); }

    // Exchanges records and storage with `other`.
    void swap(FunctionBody& other) noexcept {
        lines.swap(other.lines);
        text.swap(other.text);
        offsets.swap(other.offsets);
        std::swap(offsetsTaken, other.offsetsTaken);
        insertions.swap(other.insertions);
        doRanges.swap(other.doRanges);
        paramNames.swap(other.paramNames);
        paramTypes.swap(other.paramTypes);
        jumps.swap(other.jumps);
        braces.swap(other.braces);
        whileLoops.swap(other.whileLoops);
        doTests.swap(other.doTests);
        labelLines.swap(other.labelLines);
    }

    // Sets storage aside for a function the size of `model`, in one step
    // for each table, where growing from nothing would take many. What the
    // tables held is dropped first, so that it is not copied into the new
    // storage: the body is cleared before its next function anyway.
    void reserveLike(const FunctionBody& model) {
        lines.clear();
        text.clear();
        offsets.clear();
        jumps.clear();
        braces.clear();
        lines.reserve(model.lines.size());
        text.reserve(model.text.size());
        offsets.reserve(model.offsets.size());
        jumps.reserve(model.jumps.size());
        braces.reserve(model.braces.size());
    }

    void clear() {
        lines.clear();
        text.clear();
        offsets.clear();
        offsetsTaken = 0;
        insertions.clear();
        doRanges.clear();
        paramNames.clear();
        paramTypes.clear();
        jumps.clear();
        braces.clear();
        whileLoops.clear();
        doTests.clear();
        labelLines.clear();
    }
};

}  // namespace kovrin
