// FunctionDecoder: rebuilds one function from its bytecode as structured
// SALT text and writes it to the output.
//
// The code is decoded once, in file order, by a recursive block decoder:
// every forward conditional jump opens a block that a nested call decodes up
// to the jump's target, and every forward jump leaves a closing brace pending
// at its target. if, else, while, break, continue and goto are told apart by
// the direction of the jumps and by the loops whose bodies are being decoded;
// do/while loops and backward goto targets are placed by insertions when the
// function is written out. The function's header comes first in the output
// but is known last (parameters are found from their uses), so the body is
// buffered and written after it.
//
// The result is 0 when the function was decoded and 1 when decoding stopped
// at an instruction it cannot read; the function is written out as far as it
// was decoded either way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "decoder/decode_context.hpp"
#include "decoder/expr_stack.hpp"
#include "decoder/function_state.hpp"

namespace kovrin {

class FunctionDecoder {
public:
    // Blocks nested deeper than this stop the function.
    static constexpr int kMaxDepth = 1000;

    // `firstOp` has been read already; `codePos` is the offset just behind
    // it and `consumed` the number of bytes reading it took.
    int decodeFunctionBody(const DecodeContext& context, Opcode firstOp, std::uint16_t codePos,
                           int consumed);
    // Whether the last function decoded ended at its end-of-function
    // instruction (and not at the end of the input).
    bool metEndOfFunction() const { return state_.functionEnded; }

private:
    static constexpr std::string_view keyword(bool isWhile) { return isWhile ? "while" : "if"; }

    int decodeBlock(std::optional<Opcode> firstOp, std::uint16_t endOffset, int depth,
                    std::size_t blockBegin, std::uint16_t blockStart, bool headIsWhile);

    // Statement handlers. They return -1 to go on with the next instruction,
    // or the result with which decodeBlock returns at once.
    int conditionalJump(int depth, std::uint16_t& stmtStart, ExprStack& stack);
    int doWhileTest(int depth, ExprStack& stack);
    int jump(int depth);
    void loopExit(std::uint16_t target, Opcode classified);
    void returnStatement(ExprStack& stack);
    void closeBraces(std::uint16_t here, int& count);
    void placeLabel(std::uint16_t here, const std::string& label);
    int fail(int depth, bool keepText);

    // Frame: local declarations and local and parameter references.
    void strLocal();
    void intLocal();
    void localReference(Opcode opcode, ExprStack& stack);

    void recordInsertion(std::uint16_t offset, std::string text);
    void recordDoRange(int first, int end);
    void discardStatement();
    void dropKeyword(std::size_t headBegin, int level, bool isWhile);
    void dropOpenText(std::size_t keepFrom);
    // Appends `line`, whose only line feed is its last character, and counts
    // the line. A blank line right behind a blank line is noted: it folds
    // away when the function is written out, unless something is inserted
    // in front of it.
    void endLine(std::string_view line) {
        if (line.size() == 1) noteBlankLine();
        state_.text.append(line);
        lineEnded();
    }
    void noteBlankLine() {
        const auto& ends = state_.lineEnds;
        const std::size_t count = ends.size();
        if (count != 0 && ends[count - 1] - (count >= 2 ? ends[count - 2] : 0) == 1) {
            state_.foldLines.push_back(static_cast<std::size_t>(state_.outLine));
        }
    }
    // Counts the line whose line feed was appended last.
    void lineEnded() {
        state_.lineEnds.push_back(state_.text.size());
        state_.outLine += 1;
    }
    // One more closing brace to write at `target`.
    void addPendingBrace(std::uint16_t target) {
        state_.pendingBraces.add(target) += 1;
        state_.due.set(target);
    }
    void indentIn() { state_.indent.in(); }
    void indentOut() { state_.indent.out(); }

    // Writes the header and the buffered body with its insertions.
    void writeFunctionText();

    const DecodeContext* context_ = nullptr;
    FunctionState state_;
};

}  // namespace kovrin
