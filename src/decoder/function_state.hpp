// FunctionState: everything the body decoder knows about the function it is
// decoding. It is reset at the start of every function; nothing of one
// function is seen by the next.
//
// The body is produced line by line into `body`. Two constructs are
// recognised only after their lines exist (a do/while loop, whose test
// follows its body, and the target of a backward goto), so the decoder notes
// texts to insert in front of earlier lines and the line ranges of do/while
// bodies, and applies them when the function is written out. Lines are
// identified by index: `outLine` grows by one for every line feed that any
// text of the function receives, and `lineAt` maps the code offset of an
// instruction to the index of the first line produced for it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "names/symbol_table.hpp"
#include "support/offset_table.hpp"

namespace kovrin {

struct FunctionState {
    std::string indent;              // two spaces per level; a body starts at one level
    int outLine = 0;                 // index of the next body line
    std::uint16_t instrStart = 0;    // offset of the instruction decoded next
    bool elsePending = false;        // a forward jump's "else" is still to be written
    int labelCounter = 0;
    std::int16_t localsSize = 0;     // running size of local storage
    SymbolTable localNames;          // keyed by localsSize after each declaration
    std::vector<std::string> paramNames;
    std::vector<std::string> paramTypes;  // "int", "str", or "" while untyped

    OffsetTable<int> pendingBraces;  // closing braces to write at an offset
    OffsetTable<int> lineAt;         // first body line of the instruction at an offset
    OffsetTable<int> loopStarts;     // while loops being decoded: condition offsets
    OffsetTable<int> loopEnds;       // ... and the offsets just past them
    OffsetTable<std::string> labels; // label names by jump target

    std::vector<std::pair<std::uint16_t, std::string>> insertions;  // in recording order
    std::vector<std::pair<int, int>> doRanges;                      // [first, end) lines

    std::string body;                // the finished lines of the function
    // Text of the statements still open; it moves into `body` when the
    // outermost statement is complete. A block's keyword ("if" or "while",
    // with the indentation of its statement) is known only when the block
    // ends and is kept apart, with the place it goes in front of.
    std::string pending;
    std::vector<std::pair<std::size_t, std::string>> keywordSlots;
    bool functionEnded = false;      // the end of the function was met inside a block

    void reset(std::uint16_t startOffset) {
        indent = "  ";
        outLine = 0;
        instrStart = startOffset;
        elsePending = false;
        labelCounter = 0;
        localsSize = 0;
        localNames.clear();
        paramNames.clear();
        paramTypes.clear();
        pendingBraces.empty();
        lineAt.empty();
        loopStarts.empty();
        loopEnds.empty();
        labels.empty();
        insertions.clear();
        doRanges.clear();
        body.clear();
        pending.clear();
        keywordSlots.clear();
        functionEnded = false;
        lineAt.store(startOffset, 0);
    }
};

}  // namespace kovrin
