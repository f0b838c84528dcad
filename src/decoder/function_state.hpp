// FunctionState: everything the body decoder knows about the function it is
// decoding. It is reset at the start of every function; nothing of one
// function is seen by the next.
//
// The body is produced line by line into `text`. Two constructs are
// recognised only after their lines exist (a do/while loop, whose test
// follows its body, and the target of a backward goto), so the decoder notes
// texts to insert in front of earlier lines and the line ranges of do/while
// bodies, and applies them when the function is written out. Lines are
// identified by index: `outLine` grows by one for every line feed that any
// text of the function receives, and `lineAt` maps the code offset of an
// instruction to the index of the first line produced for it. All of these
// texts hold their indentation as marks (indent_mark.hpp), not as spaces.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "decoder/expr_stack.hpp"
#include "decoder/indent_mark.hpp"
#include "format/frame.hpp"
#include "names/symbol_table.hpp"
#include "support/offset_bits.hpp"
#include "support/offset_log.hpp"
#include "support/offset_map.hpp"
#include "support/offset_table.hpp"
#include "support/text_buffer.hpp"

namespace kovrin {

// A change to a block's keyword, made when the function is written out.
//
// The keyword of a block ("while" or "if") is written with the head of the
// block, as the code at the block's end suggests: "while" when its last
// instruction jumps back to where the condition began. The jumps decoded
// in the block have the last word, and nearly always agree; where they do
// not, or where the function stops inside the block and its head is left
// without a keyword, the `length` characters from `position` on give way
// to `replacement`.
struct KeywordEdit {
    std::size_t position;
    std::size_t length;
    std::string_view replacement;
};

struct FunctionState {
    Indent indent{1};                // two spaces per level; a body starts at one level
    int outLine = 0;                 // index of the next body line
    std::uint16_t instrStart = 0;    // offset of the instruction decoded next
    bool elsePending = false;        // a forward jump's "else" is still to be written
    int labelCounter = 0;
    LocalFrame frame;                // the running size of local storage
    SymbolTable localNames;          // keyed by the frame's key of each declaration
    std::vector<std::string> paramNames;
    std::vector<std::string> paramTypes;  // "int", "str", or "" while untyped

    // Tables met at every instruction, at offsets in any order. A line is
    // noted for every instruction and looked up seldom; braces and labels
    // are looked up at an offset only when its bit in `due` is set (every
    // offset that either has had an entry for).
    OffsetMap<int> pendingBraces;    // closing braces to write at an offset
    OffsetLog lineAt;                // first body line of the instruction at an offset
    OffsetMap<std::string> labels;   // label names by jump target
    OffsetBits due;
    // Only the loops whose bodies are being decoded: a few entries.
    OffsetTable<int> loopStarts;     // while loops being decoded: condition offsets
    OffsetTable<int> loopEnds;       // ... and the offsets just past them

    std::vector<std::pair<std::uint16_t, std::string>> insertions;  // in recording order
    std::vector<std::pair<int, int>> doRanges;                      // [first, end) lines

    // The text of the function as far as it is decoded. The statement being
    // decoded at the outermost level begins at `statementBegin`; a nested
    // block writes behind the head of the statement that opened it.
    TextBuffer text;
    std::size_t statementBegin = 0;
    // Where each line of `text` ends (just past its line feed), noted as the
    // lines are written, so that writing the function out need not search
    // for them. Taking text out of the middle of the function makes them
    // unknown; they are then found again from the text.
    std::vector<std::size_t> lineEnds;
    bool lineEndsKnown = true;
    // The blank lines that follow a blank line, as they are written; like
    // the line ends, only while those are known.
    std::vector<std::size_t> foldLines;
    // The keywords written with the heads of blocks that are to change.
    std::vector<KeywordEdit> keywordEdits;
    ExprStore exprStore;             // the expression stacks of the open blocks
    // Storage for writing the function out: the pieces gathered for the
    // output, the body with its keyword edits made, the do/while bodies as
    // steps of depth and the insertions by line.
    TextBuffer writerText;
    TextBuffer editedText;
    std::vector<std::pair<int, int>> depthSteps;
    std::vector<std::pair<int, std::size_t>> placed;
    bool functionEnded = false;      // the end of the function was met inside a block

    void reset(std::uint16_t startOffset) {
        indent = Indent(1);
        outLine = 0;
        instrStart = startOffset;
        elsePending = false;
        labelCounter = 0;
        frame.clear();
        localNames.clear();
        paramNames.clear();
        paramTypes.clear();
        pendingBraces.empty();
        lineAt.clear();
        loopStarts.empty();
        loopEnds.empty();
        labels.empty();
        due.clear();
        insertions.clear();
        doRanges.clear();
        text.clear();
        statementBegin = 0;
        lineEnds.clear();
        lineEndsKnown = true;
        foldLines.clear();
        keywordEdits.clear();
        exprStore.top = 0;
        functionEnded = false;
        lineAt.replace(startOffset, 0);
    }
};

}  // namespace kovrin
