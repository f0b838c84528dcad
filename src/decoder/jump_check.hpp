// checkJumps: every continue and break of a finished function names the
// loop the text puts it in.
//
// The decoder tells a jump's keyword from the code at its target, one
// instruction at a time: a jump onto a do/while loop's condition is a
// continue, a jump just behind a do/while test a break, a jump to the start
// or the end of a while loop whose body is being decoded that loop's
// continue or break. The text then puts the keyword inside whatever loop
// holds the line, and that loop is not always the one the jump leaves: a
// break out of a do/while loop that ends an outer do/while body lands on
// the outer loop's test and reads as a continue; a jump that merely lands
// behind some do/while test reads as a break where no loop, or another
// loop, holds it. Such a text is a different program, or none.
//
// So once a function's records are complete, the loops are read off the
// text as it will be printed (the records with the do lines inserted in
// front of them: each "{" opens a block, the next unmatched "}" or
// "} while" closes it; a block is a while loop when its "{" follows a
// while head, a do/while loop when it follows an inserted "do"), and each
// continue or break line is held against the innermost loop around it:
//   - a while loop continues at the target of the backward jump that made
//     it a loop and breaks to its conditional jump's target;
//   - a do/while loop continues where the continue scan from the target
//     (loop_test_scan.hpp) reaches its own test, and breaks just behind
//     that test;
// and the line becomes the keyword that names its target. A line whose
// target is neither, or that no loop holds, becomes a goto, to the label
// the text already has for the target or to a new one (numbered on from
// the decoder's labels, in the order of the lines they stand in front
// of), where the target is the first instruction of its line; elsewhere a
// label could not stand, and the line stays as it was.
//
// Only a function that ended at its end instruction, outside every block,
// is checked, and only when it has a continue or a break: where its braces
// do not pair as above the text is left as it is.
//
// Cost: nothing for a function without a continue or a break; otherwise
// one pass over its braces, loops and jumps, each byte of its code scanned
// at most once by the continue scans, and one pass over its offsets when
// a label is to be placed.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "decoder/function_body.hpp"
#include "decoder/records_by_offset.hpp"

namespace kovrin {

// The check's working storage, kept from function to function.
struct JumpCheckScratch {
    struct Block {
        std::uint8_t kind;
        std::uint32_t loop;
    };
    std::vector<std::pair<int, std::size_t>> dos;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> heads;
    std::vector<Block> blocks;
    std::vector<std::uint32_t> open;
    std::vector<std::uint32_t> loops;
    std::vector<std::uint32_t> loopOf;
    // The continue scans of one function, by position from the function's
    // first byte: 0 not scanned yet, 1 the scan stops at no do/while test,
    // 2 + n at the test n bytes into the function. Every position a scan
    // passes has the same answer, so each byte is scanned once however
    // many jumps land on it. Only the slots a function wrote are cleared
    // for the next.
    std::vector<std::uint32_t> scanStops;
    std::vector<std::uint32_t> scanWritten;
    std::vector<std::size_t> scanTrail;
};

// `body` is a function decoded from `code` (the whole code area), its
// instructions from `start` up to `end`, with `recordAt` the first record
// of the instruction at each of its offsets; `labelCounter` is the number
// of labels the decoder made, and grows by those made here.
void checkJumps(FunctionBody& body, const RecordsByOffset& recordAt, int& labelCounter,
                std::span<const std::uint8_t> code, std::uint16_t start, std::uint16_t end,
                JumpCheckScratch& scratch);

}  // namespace kovrin
