#include "decoder/function_decoder.hpp"

#include "decoder/expression.hpp"
#include "decoder/jump_check.hpp"
#include "names/symbol_table.hpp"

namespace kovrin {

FunctionResult FunctionDecoder::decode(const DecodeContext& context, Opcode firstOp, std::uint16_t start,
                                       bool trackOffsets) {
    context_ = &context;
    trackOffsets_ = trackOffsets;
    state_.reset(start);
    state_.recordAt.cover(context.reader.code().size() + 1);  // every offset read, and the end
    state_.recordAt.startFunction();
    state_.recordAt.replace(start, 0);
    context.reader.setWhileLoops(&whileLoops_);
    context.marksMade = false;
    const Step step = decodeBlock(firstOp, start, 0xFFFF, 0, 0, start);
    context.reader.setWhileLoops(nullptr);
    context_ = nullptr;
    // Only a function that ended at its own end instruction, outside every
    // block, has the whole structure its jumps are checked against.
    if (state_.end == BodyEnd::EndInstruction) {
        checkJumps(state_.body, state_.recordAt, state_.labelCounter, context.reader.code(), start,
                   context.reader.codePos(), jumpScratch_);
    }
    // The records the insertions stand in front of go with the function's
    // records.
    for (Insertion& insertion : state_.body.insertions) {
        insertion.record = state_.recordAt.lookup(insertion.offset).value_or(-1);
    }
    return step == Step::Failed ? FunctionResult::Failed : FunctionResult::Decoded;
}

// Ends the function with a failure. At the outermost level the records of
// the failing statement go unless `keepText` says to keep them; nested
// levels hand their records up to the level that opened them.
FunctionDecoder::Step FunctionDecoder::fail(int depth, bool keepText) {
    if (depth == 0 && !keepText) state_.body.lines.resize(state_.statementBegin);
    return Step::Failed;
}

// The end of the function met at `depth`: only the innermost block's
// records stay, its head without a keyword; the statements open around it
// never ended.
void FunctionDecoder::endAtFunctionEnd(int depth, std::size_t headLine) {
    state_.end = depth == 0 ? BodyEnd::EndInstruction : BodyEnd::EndInBlock;
    brace(LineKind::CloseBrace, true);
    state_.body.lines.back().depth = 0;
    blank();
    if (depth > 0) {
        auto& lines = state_.body.lines;
        lines[headLine].kind = LineKind::OpenHead;
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(state_.statementBegin),
                    lines.begin() + static_cast<std::ptrdiff_t>(headLine));
    }
}

// The records of a block follow the head of the statement that opened it
// (record `headLine`); when the block ends, the jumps decoded in it settle
// whether that head is an if or a while.
FunctionDecoder::Step FunctionDecoder::decodeBlock(std::optional<Opcode> firstOp, std::uint16_t firstOffset,
                                                   std::uint16_t endOffset, int depth, std::size_t headLine,
                                                   std::uint16_t blockStart) {
    OpcodeReader& reader = context_->reader;
    if (depth > kMaxDepth) {
        addLine(LineKind::TooDeep, 0, state_.body.textSize(), true);
        return fail(depth, true);
    }

    ExprStack stack(state_.exprStore);
    std::uint16_t stmtStart = blockStart;
    bool declPending = false;
    bool loopBody = false;
    std::uint16_t loopTarget = 0;  // where the backward jump that set loopBody goes
    bool reachedOffsetLimit = false;
    FunctionBody& body = state_.body;

    Opcode op = firstOp.value_or(0);
    bool more = firstOp.has_value();  // whether `op` was read
    std::uint16_t offset = firstOffset;
    while (more) {
        if (trackOffsets_) body.offsets.push_back(offset);
        if (declPending && op != op::LocalStr && op != op::LocalInt) {
            // One blank line after a run of local declarations.
            blank();
            declPending = false;
        }

        // A run of expression steps (names, numbers, operators, calls,
        // frame references) and the expression statements they make is
        // decoded in a loop of its own: only a statement makes a record, so
        // the record that the next instruction begins, and the first record
        // of the statement, change only there, and behind each step only
        // the braces and labels due at an offset and the end of the block
        // are looked at. An offset with something due, and the first
        // instruction of another kind, leave the run for the walk's own
        // steps. On sixteen 64 KB compiler-shaped scripts, where four
        // instructions in five are of a run, the walk took 102.3 million
        // instructions with each of them a turn of the walk's loop, 97.6
        // million this way (callgrind; the opcode read into a register
        // included). Handling what is due inside the run too cost more than
        // it saved.
        if (ExpressionStep expression = expressionStep(op); expression != nullptr || inRun(op)) {
            int record = static_cast<int>(body.lines.size());
            if (depth == 0) state_.statementBegin = body.lines.size();
            bool behindDue = false;
            std::uint16_t here = 0;
            for (;;) {
                if (expression != nullptr) {
                    expression(op, *context_, stack);
                } else if (op == op::ExprStatement) {
                    // The top text is the statement; whatever lies below it
                    // is dropped. The statement's record is the run's one
                    // record.
                    const std::uint32_t begin = body.textSize();
                    if (!stack.isEmpty()) stack.fromTop(0).appendToBody(body.text);
                    stack.clear();
                    statement(LineKind::Expression, begin);
                    stmtStart = reader.codePos();
                    record = static_cast<int>(body.lines.size());
                    if (depth == 0) state_.statementBegin = body.lines.size();
                } else {
                    state_.frame.reference(op, reader.readI16(), stack, body);
                }
                here = reader.codePos();
                if (state_.recordAt.noteUnlessDue(here, record)) {
                    behindDue = true;
                    break;
                }
                if (!(here < endOffset)) {
                    reachedOffsetLimit = true;
                    more = false;
                    break;
                }
                offset = here;
                if (!reader.readOpcodeInto(op)) {
                    more = false;
                    break;
                }
                if (trackOffsets_) body.offsets.push_back(offset);
                expression = expressionStep(op);
                if (expression == nullptr && !inRun(op)) break;
            }
            // Where the run's last instruction ended (no step reads it).
            state_.instrStart = here;
            if (behindDue) {
                // The walk's steps behind an instruction, as at the end of
                // the loop: written out twice, since a form shared by both
                // places cost the decoding of the 16 scripts 0.15 to 0.75
                // million instructions more (callgrind).
                placeDue(depth);
                if (!(reader.codePos() < endOffset)) {
                    reachedOffsetLimit = true;
                    break;
                }
                offset = reader.codePos();
                more = reader.readOpcodeInto(op);
                continue;
            }
            if (!more) break;
        }

        Step step = Step::Next;
        switch (op) {
        case op::StatementStart:
            stmtStart = reader.codePos();
            break;
        case op::Return:
            returnStatement(stack);
            break;
        case op::Continue:
        case op::Break: {
            // The reader has consumed the whole jump.
            const bool isContinue = op == op::Continue;
            noteJump(offset, reader.wordBehind(), reader.position() - 3,
                     isContinue ? JumpWord::Continue : JumpWord::Break);
            statement(isContinue ? LineKind::Continue : LineKind::Break);
            break;
        }
        case op::EndFunction:
            endAtFunctionEnd(depth, headLine);
            return Step::Ended;
        case op::Jump: {
            const std::uint16_t target = reader.readU16();
            if (target < state_.instrStart) {
                loopBody = true;  // back to a while condition
                loopTarget = target;
            } else {
                addPendingBrace(target);  // over an else part
                state_.elsePending = true;
                loopBody = false;
            }
            break;
        }
        case op::CondJump:
            step = conditionalJump(depth, stmtStart, stack);
            break;
        case op::DoWhileTest:
            step = doWhileTest(depth, offset, stack);
            break;
        case op::Goto:
            step = jump(depth, offset);
            break;
        case op::LocalStr: {
            const unsigned size = reader.readU8();
            std::string value;
            reader.readText(static_cast<std::size_t>(size) + 1, value);
            const std::uint32_t begin = body.textSize();
            state_.frame.declareStr(size, value, body.text);
            statement(LineKind::Declaration, begin);
            stmtStart = reader.codePos();
            declPending = true;
            break;
        }
        case op::LocalInt: {
            const std::int32_t value = reader.readI32();
            const std::uint32_t begin = body.textSize();
            state_.frame.declareInt(value, body.text);
            statement(LineKind::Declaration, begin);
            stmtStart = reader.codePos();
            declPending = true;
            break;
        }
        default:
            body.lines[addLine(LineKind::UnknownTag, 0, body.textSize(), true)].tag = op;
            return fail(depth, true);
        }
        if (step != Step::Next) return step;

        // Behind every instruction: the braces and labels due here, and the
        // record of the instruction that begins here.
        state_.instrStart = reader.codePos();
        placeDue(depth);
        if (!(reader.codePos() < endOffset)) {
            reachedOffsetLimit = true;
            break;
        }
        offset = reader.codePos();
        more = reader.readOpcodeInto(op);
    }

    // The block ended, or the input did. The function's own level ends
    // without its end instruction where the code offset reaches FFFF or
    // where the input ends.
    if (depth == 0) {
        state_.end = reachedOffsetLimit ? BodyEnd::OffsetLimit : BodyEnd::EndOfInput;
    } else {
        body.lines[headLine].kind = loopBody ? LineKind::WhileHead : LineKind::IfHead;
        if (loopBody) {
            body.whileLoops.push_back(WhileLoop{static_cast<std::uint32_t>(headLine), loopTarget, endOffset});
        }
    }
    return Step::Next;
}

void FunctionDecoder::returnStatement(ExprStack& stack) {
    OpcodeReader& reader = context_->reader;
    TextBuffer& text = state_.body.text;
    // The jump that carries out the return belongs to the statement.
    if (reader.peekByte() == kJumpByte) {
        std::uint8_t skipped[3];
        reader.readCounted(skipped, 3);
    }
    const std::uint32_t begin = state_.body.textSize();
    if (stack.isEmpty()) {
        statement(LineKind::Return);
        return;
    }
    stack.fromTop(0).appendToBody(text);
    stack.drop(1);
    statement(LineKind::ReturnValue, begin);
}

bool FunctionDecoder::WhileLoopTables::claims(std::uint16_t target) const {
    const int* start = state.loopStarts.lookup(target);
    const int* end = state.loopEnds.lookup(target);
    return (start != nullptr && *start > 0) || (end != nullptr && *end > 0);
}

// A jump to the start or the end of a while loop whose body is being decoded
// is that loop's continue or break (the reader delivers such a jump as 43,
// whatever it makes of the code at the target); any other is a goto.
FunctionDecoder::Step FunctionDecoder::jump(int depth, std::uint16_t offset) {
    OpcodeReader& reader = context_->reader;
    const std::size_t position = reader.position() - 1;
    const std::uint16_t target = reader.readU16();
    const int* start = state_.loopStarts.lookup(target);
    const int* end = state_.loopEnds.lookup(target);
    if (start != nullptr && *start > 0) {
        noteJump(offset, target, position, JumpWord::Continue);
        statement(LineKind::Continue);
    } else if (end != nullptr && *end > 0) {
        noteJump(offset, target, position, JumpWord::Break);
        statement(LineKind::Break);
    } else {
        const std::string* label = state_.labels.lookup(target);
        if (label == nullptr) {
            const bool backward = target < reader.codePos();
            // A backward target that no instruction starts at has no record
            // to put its label in front of.
            if (backward && !state_.recordAt.has(target)) return fail(depth, false);
            state_.labelCounter += 1;
            std::string name = numberedName("Label", state_.labelCounter);
            if (backward) state_.body.insertions.push_back(Insertion{target, 0, name});
            state_.labels.store(target, std::move(name));
            state_.recordAt.markDue(target);
            label = state_.labels.lookup(target);
        }
        statement(LineKind::Goto, *label);
    }
    return Step::Next;
}

FunctionDecoder::Step FunctionDecoder::doWhileTest(int depth, std::uint16_t offset, ExprStack& stack) {
    OpcodeReader& reader = context_->reader;
    FunctionBody& body = state_.body;
    const std::size_t position = reader.position() - 1;
    const std::uint16_t target = reader.readU16();
    const std::optional<int> firstLine = state_.recordAt.lookup(target);
    if (stack.isEmpty() || !firstLine) return fail(depth, false);

    body.doRanges.emplace_back(*firstLine, static_cast<int>(body.lines.size()));
    body.insertions.push_back(Insertion{target, state_.depth, {}});
    body.doTests.push_back(DoTest{static_cast<std::uint32_t>(body.lines.size()), offset, position});
    const std::uint32_t begin = body.textSize();
    stack.fromTop(0).appendToBody(body.text);
    stack.drop(1);
    statement(LineKind::DoWhileTest, begin);
    blank();
    return Step::Next;
}

FunctionDecoder::Step FunctionDecoder::conditionalJump(int depth, std::uint16_t& stmtStart, ExprStack& stack) {
    OpcodeReader& reader = context_->reader;
    FunctionBody& body = state_.body;
    blank();  // a blank line before every if and while
    const std::uint16_t target = reader.readU16();

    // A block is a while loop when its last instruction is a jump back to
    // where the condition began.
    bool isLoop = false;
    const auto beforeTarget = static_cast<std::uint16_t>(target - 3);
    if (!(beforeTarget < reader.codePos())) {
        std::uint8_t tail[3];
        if (reader.peekAhead(static_cast<std::uint16_t>(beforeTarget - reader.codePos()), tail, 3) &&
            tail[0] == kJumpOpByte) {
            isLoop = static_cast<std::uint16_t>(tail[1] | (tail[2] << 8)) == stmtStart;
        }
    }

    const bool nonEmpty = reader.codePos() < target;
    if (nonEmpty) addPendingBrace(target);
    if (stack.isEmpty()) return fail(depth, false);

    // The head of the statement. An empty block is always an if with an
    // empty body; the keyword of another is settled when the block ends.
    const std::uint32_t begin = body.textSize();
    stack.fromTop(0).appendToBody(body.text);
    stack.drop(1);
    const std::size_t headLine = addLine(LineKind::IfHead, state_.depth, begin, true);
    brace(LineKind::OpenBrace, false);

    if (nonEmpty) {
        const std::uint16_t blockStart = reader.codePos();
        // A forward goto to the block's first instruction: its label goes
        // right after the opening brace.
        if (const std::string* label = state_.labels.lookup(blockStart)) placeLabel(blockStart, *label);
        state_.recordAt.replace(blockStart, static_cast<int>(body.lines.size()));
        depthIn();
        // The loop is known before its first instruction is read: the
        // reader asks about it when that instruction is a jump.
        if (isLoop) {
            state_.loopStarts.add(stmtStart) += 1;
            state_.loopEnds.add(target) += 1;
        }
        const std::optional<Opcode> first = reader.readOpcode();
        const Step step = decodeBlock(first, blockStart, target, depth + 1, headLine, blockStart);
        if (step == Step::Ended) return step;
        if (isLoop) {
            if ((state_.loopStarts.add(stmtStart) -= 1) <= 0) state_.loopStarts.remove(stmtStart);
            if ((state_.loopEnds.add(target) -= 1) <= 0) state_.loopEnds.remove(target);
        }
        if (step == Step::Failed) {
            body.lines[headLine].kind = LineKind::OpenHead;
            return fail(depth, true);
        }
    } else {
        brace(LineKind::CloseBrace, false);
    }
    stmtStart = reader.codePos();
    return Step::Next;
}

// The `count` closing braces of the blocks that end at `here`, with the
// "else" of a forward jump over an else part after the first of them.
void FunctionDecoder::closeBraces(std::uint16_t here, int& count) {
    const bool elseWasPending = state_.elsePending;
    while (count > 0) {
        depthOut();
        brace(LineKind::CloseBrace, true);
        count -= 1;
        if (state_.elsePending) {
            // "else" follows the first brace closed here.
            brace(LineKind::Else, false);
            brace(LineKind::OpenBrace, false);
            depthIn();
            state_.elsePending = false;
        }
    }
    state_.pendingBraces.remove(here);
    if (!elseWasPending) blank();
}

// The label of a forward goto whose target is `here`.
void FunctionDecoder::placeLabel(std::uint16_t here, const std::string& label) {
    state_.body.labelLines.push_back(LabelLine{static_cast<std::uint32_t>(state_.body.lines.size()), here});
    const std::uint32_t begin = state_.body.textSize();
    state_.body.text.append(label);
    addLine(LineKind::Label, 0, begin, false);
    state_.labels.remove(here);
}

}  // namespace kovrin
