// FunctionDecoder: rebuilds one function from its bytecode as statement
// records (function_body.hpp), which the printer lays out as text.
//
// The code is decoded once, in file order, by a recursive block decoder:
// every forward conditional jump opens a block that a nested call decodes up
// to the jump's target, and every forward jump leaves a closing brace pending
// at its target. if, else, while, break, continue and goto are told apart by
// the direction of the jumps and by the loops whose bodies are being decoded;
// do/while loops and backward goto targets become insertions in front of
// earlier records.
//
// The result says whether the function was decoded or decoding stopped at
// an instruction it cannot read; the records hold the function as far as it
// was decoded either way, to be printed once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "decoder/decode_context.hpp"
#include "decoder/expr_stack.hpp"
#include "decoder/function_state.hpp"
#include "decoder/jump_check.hpp"

namespace kovrin {

enum class FunctionResult {
    Decoded,
    Failed,  // stopped at something it could not read
};

class FunctionDecoder {
public:
    // Blocks nested deeper than this stop the function.
    static constexpr int kMaxDepth = 1000;

    // `firstOp` has been read already, from `start`; the reader stands
    // behind it. When `trackOffsets` is set, every record holds the code
    // offsets of its instructions.
    FunctionResult decode(const DecodeContext& context, Opcode firstOp, std::uint16_t start,
                          bool trackOffsets);

    // The records of the function decoded last.
    const FunctionBody& body() const { return state_.body; }
    // The locals of the function decoded last, keyed by their frame keys.
    const SymbolTable& localNames() const { return state_.frame.localNames(); }
    // Hands the records of the function decoded last to `other`, taking
    // its storage in exchange.
    void exchangeBody(FunctionBody& other) {
        state_.body.swap(other);
        state_.body.reserveLike(other);
    }
    // How the body of the function decoded last ended.
    BodyEnd bodyEnd() const { return state_.end; }

private:
    // What a statement handler tells the block loop.
    enum class Step {
        Next,      // go on with the next instruction
        Ended,     // the function has ended inside the block: return at once
        Failed,    // the function failed: return at once
    };

    Step decodeBlock(std::optional<Opcode> firstOp, std::uint16_t firstOffset, std::uint16_t endOffset,
                     int depth, std::size_t headLine, std::uint16_t blockStart);

    Step conditionalJump(int depth, std::uint16_t& stmtStart, ExprStack& stack);
    Step doWhileTest(int depth, std::uint16_t offset, ExprStack& stack);
    Step jump(int depth, std::uint16_t offset);
    void returnStatement(ExprStack& stack);
    void closeBraces(std::uint16_t here, int& count);
    // Behind an instruction: the braces and labels due where the reader
    // stands, and the record that the instruction there begins.
    void placeDue(int depth) {
        FunctionBody& body = state_.body;
        const std::uint16_t here = context_->reader.codePos();
        if (state_.recordAt.due(here)) {
            if (int* braces = state_.pendingBraces.lookup(here)) closeBraces(here, *braces);
            if (const std::string* label = state_.labels.lookup(here)) placeLabel(here, *label);
        }
        if (depth == 0) state_.statementBegin = body.lines.size();
        state_.recordAt.note(here, static_cast<int>(body.lines.size()));
    }
    // The instructions of a run (decodeBlock) beside the expression steps:
    // references to a local or a parameter (steps of the walk's own, which
    // need the frame) and the end of an expression statement.
    static bool inRun(Opcode op) {
        return op == op::LocalStrRef || op == op::LocalIntRef || op == op::ExprStatement;
    }
    void placeLabel(std::uint16_t here, const std::string& label);
    Step fail(int depth, bool keepText);
    void endAtFunctionEnd(int depth, std::size_t headLine);


    // Records. A record that takes instructions holds the offsets of those
    // decoded since the last one that took any.
    std::size_t addLine(LineKind kind, int depth, std::uint32_t textBegin, bool takes) {
        FunctionBody& body = state_.body;
        const std::uint32_t textEnd = body.textSize();
        const std::uint32_t offsetsBegin = body.offsetsTaken;
        if (takes) body.offsetsTaken = static_cast<std::uint32_t>(body.offsets.size());
        // A mark made since the last record may be in this record's text,
        // and in the next ones' while it may still wait on an expression
        // stack.
        bool& marks = context_->marksMade;
        const bool laterGlobal = marks;
        if (marks) marks = state_.exprStore.top != 0;
        body.lines.push_back(Line{kind, laterGlobal, 0, depth, textBegin, textEnd - textBegin, offsetsBegin,
                                  body.offsetsTaken});
        return body.lines.size() - 1;
    }
    // A statement of `kind` whose text was appended from `textBegin` on, at
    // the current depth.
    void statement(LineKind kind, std::uint32_t textBegin) { addLine(kind, state_.depth, textBegin, true); }
    // A statement of `kind` without a text.
    void statement(LineKind kind) { statement(kind, state_.body.textSize()); }
    void statement(LineKind kind, std::string_view text) {
        const std::uint32_t begin = state_.body.textSize();
        state_.body.text.append(text);
        statement(kind, begin);
    }
    void blank() { addLine(LineKind::Blank, 0, state_.body.textSize(), false); }
    void brace(LineKind kind, bool takes) {
        const std::size_t record = addLine(kind, state_.depth, state_.body.textSize(), takes);
        if (kind == LineKind::OpenBrace) state_.body.braces.push_back(static_cast<std::uint32_t>(record));
        if (kind == LineKind::CloseBrace) {
            state_.body.braces.push_back(static_cast<std::uint32_t>(record) | FunctionBody::kClosingBrace);
        }
    }
    // The line about to be made is a continue or a break.
    void noteJump(std::uint16_t offset, std::uint16_t target, std::size_t position, JumpWord word) {
        FunctionBody& body = state_.body;
        body.jumps.push_back(JumpLine{static_cast<std::uint32_t>(body.lines.size()), offset, target, position, word});
    }
    // One more closing brace to write at `target`.
    void addPendingBrace(std::uint16_t target) {
        state_.pendingBraces.add(target) += 1;
        state_.recordAt.markDue(target);
    }
    void depthIn() { state_.depth += 1; }
    void depthOut() {
        if (state_.depth > 0) state_.depth -= 1;
    }

    // The loop tables, as the reader asks about them.
    struct WhileLoopTables final : WhileLoops {
        explicit WhileLoopTables(const FunctionState& s) : state(s) {}
        bool claims(std::uint16_t target) const override;
        const FunctionState& state;
    };

    const DecodeContext* context_ = nullptr;
    FunctionState state_;
    JumpCheckScratch jumpScratch_;
    WhileLoopTables whileLoops_{state_};
    bool trackOffsets_ = false;
};

}  // namespace kovrin
