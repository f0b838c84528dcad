// FunctionState: everything the body decoder knows about the function it is
// decoding. It is reset at the start of every function; nothing of one
// function is seen by the next, but the storage of its tables is kept.
//
// What the decoder makes is `body`, the function's statement records
// (function_body.hpp); the rest is the bookkeeping of the decoding itself.
#pragma once

#include <cstdint>
#include <string>

#include "decoder/expr_stack.hpp"
#include "decoder/function_body.hpp"
#include "decoder/frame.hpp"
#include "decoder/records_by_offset.hpp"
#include "support/offset_map.hpp"

namespace kovrin {

// How a function's body ended.
enum class BodyEnd : std::uint8_t {
    EndInstruction,  // at its end instruction, outside every block
    EndInBlock,      // at its end instruction, inside a block
    EndOfInput,      // the input ended first
    OffsetLimit,     // the code offset reached FFFF
    Failed,          // stopped at something it could not read
};

struct FunctionState {
    FunctionBody body;
    int depth = 1;                   // nesting level of the statements being decoded
    std::uint16_t instrStart = 0;    // offset of the instruction decoded next
    bool elsePending = false;        // a forward jump's "else" is still to be written
    int labelCounter = 0;
    FunctionFrame frame;             // locals and parameters

    // Tables met at every instruction, at offsets in any order. Braces and
    // labels are looked up at an offset only when `recordAt` says something
    // is due there (every offset that either has had an entry for).
    OffsetMap<int> pendingBraces;    // closing braces to write at an offset
    OffsetMap<std::string> labels;   // label names by jump target
    // The first record of the instruction at each offset decoded, and what
    // is due where; the decoder starts it afresh for every function.
    RecordsByOffset recordAt;
    // Only the loops whose bodies are being decoded: a few entries each.
    OffsetMap<int> loopStarts;       // while loops being decoded: condition offsets
    OffsetMap<int> loopEnds;         // ... and the offsets just past them

    // The first record of the statement being decoded at the outermost
    // level.
    std::size_t statementBegin = 0;
    ExprStore exprStore;             // the expression stacks of the open blocks
    BodyEnd end = BodyEnd::Failed;

    void reset(std::uint16_t startOffset) {
        body.clear();
        depth = 1;
        instrStart = startOffset;
        elsePending = false;
        labelCounter = 0;
        frame.clear();
        pendingBraces.empty();
        loopStarts.empty();
        loopEnds.empty();
        labels.empty();
        statementBegin = 0;
        exprStore.top = 0;
        end = BodyEnd::Failed;
    }
};

}  // namespace kovrin
