#include "decoder/function_decoder.hpp"

#include <algorithm>

#include "decoder/expression.hpp"
#include "names/format.hpp"

namespace kovrin {

int FunctionDecoder::decodeFunctionBody(const DecodeContext& context, Opcode firstOp,
                                        std::uint16_t codePos, int consumed) {
    context_ = &context;
    const auto start = static_cast<std::uint16_t>(codePos - consumed);
    state_.reset(start);
    const int result = decodeBlock(firstOp, 0xFFFF, 0, 0, start, false);
    context_ = nullptr;
    return result;
}

// Takes the text of the outermost statement out of the function, with the
// keyword edits noted for it.
void FunctionDecoder::discardStatement() {
    auto& edits = state_.keywordEdits;
    const std::size_t begin = state_.statementBegin;
    edits.erase(std::remove_if(edits.begin(), edits.end(),
                               [begin](const KeywordEdit& edit) { return edit.position >= begin; }),
                edits.end());
    state_.text.truncate(begin);
    state_.lineEndsKnown = false;
}

// Takes out the text of the open statements in front of `keepFrom`, the start
// of the innermost block's text, with the keyword edits noted for it; the
// text from `keepFrom` on moves up to take its place.
void FunctionDecoder::dropOpenText(std::size_t keepFrom) {
    const std::size_t begin = state_.statementBegin;
    const std::size_t dropped = keepFrom - begin;
    auto& edits = state_.keywordEdits;
    edits.erase(std::remove_if(edits.begin(), edits.end(),
                               [begin, keepFrom](const KeywordEdit& edit) {
                                   return edit.position >= begin && edit.position < keepFrom;
                               }),
                edits.end());
    for (KeywordEdit& edit : edits) {
        if (edit.position >= keepFrom) edit.position -= dropped;
    }
    state_.text.erase(begin, dropped);
    state_.lineEndsKnown = false;
}

// The head of a block that starts at `headBegin` (indentation of `level`,
// then its keyword) loses its keyword: the block never ended.
void FunctionDecoder::dropKeyword(std::size_t headBegin, int level, bool isWhile) {
    const std::size_t length = Indent(level).text().size() + keyword(isWhile).size();
    state_.keywordEdits.push_back(KeywordEdit{headBegin, length, {}});
}

void FunctionDecoder::recordInsertion(std::uint16_t offset, std::string text) {
    state_.insertions.emplace_back(offset, std::move(text));
}

void FunctionDecoder::recordDoRange(int first, int end) { state_.doRanges.emplace_back(first, end); }

// Ends the function with a failure. At the outermost level the function is
// written out here, with the text of the instruction when `keepText` says
// so; nested levels hand their text up to the level that opened them.
int FunctionDecoder::fail(int depth, bool keepText) {
    if (depth == 0) {
        if (!keepText) discardStatement();
        writeFunctionText();
    }
    return 1;
}

// The text of a block is the function's text from `blockBegin` on: a nested
// block writes behind the head of the statement that opened it, whose
// keyword is "while" when `headIsWhile` says so; when the block ends, the
// keyword is changed if the block's jumps say otherwise.
int FunctionDecoder::decodeBlock(std::optional<Opcode> firstOp, std::uint16_t endOffset, int depth,
                                 std::size_t blockBegin, std::uint16_t blockStart,
                                 bool headIsWhile) {
    OpcodeReader& reader = context_->reader;
    if (depth > kMaxDepth) {
        endLine("Nesting too deep\n");
        return fail(depth, true);
    }

    // The caller has indented in for the block; the statement that opened it
    // stands one level further out.
    const int outerLevel = state_.indent.level() - 1;

    ExprStack stack(state_.exprStore);
    std::uint16_t stmtStart = blockStart;
    bool declPending = false;
    bool loopBody = false;

    TextBuffer& blockText = state_.text;
    std::optional<Opcode> next = firstOp;
    while (next) {
        const Opcode op = *next;
        if (declPending && op != op::LocalStr && op != op::LocalInt) {
            // One blank line after a run of local declarations.
            endLine("\n");
            declPending = false;
        }

        int result = -1;
        if (inSet(op, kExpressionStep)) {
            decodeExpression(op, *context_, stack);
        } else {
            switch (op) {
            case op::StatementStart:
                stmtStart = reader.codePos();
                break;
            case op::ExprStatement: {
                // The top text is the statement; whatever lies below it is
                // dropped.
                state_.indent.appendTo(blockText);
                if (!stack.isEmpty()) stack.fromTop(0).appendTo(blockText);
                stack.clear();
                endLine(";\n");
                stmtStart = reader.codePos();
                break;
            }
            case op::Return:
                returnStatement(stack);
                break;
            case op::Continue:
            case op::Break:
                loopExit(reader.lastJumpTarget(), op);
                break;
            case op::EndFunction:
                // Only this block's text is written: a function end inside a
                // nested block leaves the blocks around it unfinished.
                endLine("}\n");
                endLine("\n");
                if (depth > 0) {
                    dropKeyword(blockBegin, outerLevel, headIsWhile);
                    dropOpenText(blockBegin);
                }
                writeFunctionText();
                state_.functionEnded = true;
                return 0;
            case op::Jump: {
                const std::uint16_t target = reader.readU16();
                if (target < state_.instrStart) {
                    loopBody = true;  // back to a while condition
                } else {
                    addPendingBrace(target);  // over an else part
                    state_.elsePending = true;
                    loopBody = false;
                }
                break;
            }
            case op::CondJump:
                result = conditionalJump(depth, stmtStart, stack);
                break;
            case op::DoWhileTest:
                result = doWhileTest(depth, stack);
                break;
            case op::Goto:
                result = jump(depth);
                break;
            case op::LocalStr:
                strLocal();
                stmtStart = reader.codePos();
                declPending = true;
                break;
            case op::LocalInt:
                intLocal();
                stmtStart = reader.codePos();
                declPending = true;
                break;
            case op::LocalStrRef:
            case op::LocalIntRef:
                localReference(op, stack);
                break;
            default: {
                std::string line;
                formatTo(line, "Unknown tag %04X\n", static_cast<unsigned>(op));
                endLine(line);
                return fail(depth, true);
            }
            }
        }
        if (result >= 0) return result;

        // Behind every instruction: the braces and labels due here, and the
        // line of the instruction that begins here.
        const std::uint16_t here = reader.codePos();
        state_.instrStart = here;
        if (state_.due.test(here)) {
            if (int* braces = state_.pendingBraces.lookup(here)) closeBraces(here, *braces);
            if (const std::string* label = state_.labels.lookup(here)) placeLabel(here, *label);
        }
        if (depth == 0) state_.statementBegin = state_.text.size();
        state_.lineAt.note(here, state_.outLine);
        if (!(reader.codePos() < endOffset)) break;
        next = reader.readOpcode();
    }

    if (depth == 0) {
        // The input ended inside the function.
        writeFunctionText();
        return 0;
    }
    if (loopBody != headIsWhile) {
        const std::size_t at = blockBegin + Indent(outerLevel).text().size();
        state_.keywordEdits.push_back(KeywordEdit{at, keyword(headIsWhile).size(), keyword(loopBody)});
    }
    return 0;
}

void FunctionDecoder::returnStatement(ExprStack& stack) {
    OpcodeReader& reader = context_->reader;
    TextBuffer& blockText = state_.text;
    // The jump that carries out the return belongs to the statement.
    if (reader.peekByte() == kJumpByte) {
        std::uint8_t skipped[3];
        reader.readCounted(skipped, 3);
    }
    state_.indent.appendTo(blockText);
    blockText += "return";
    if (!stack.isEmpty()) {
        blockText += "( ";
        stack.fromTop(0).appendTo(blockText);
        stack.drop(1);
        blockText += " )";
    }
    endLine(";\n");
}

// A jump out of a loop or to its condition: within a while loop whose body is
// being decoded it is written as that loop's break or continue; otherwise as
// the reader classified it for the do/while loop it lies in.
void FunctionDecoder::loopExit(std::uint16_t target, Opcode classified) {
    TextBuffer& blockText = state_.text;
    const int* start = state_.loopStarts.lookup(target);
    const int* end = state_.loopEnds.lookup(target);
    bool isContinue = classified == op::Continue;
    if (start != nullptr && *start > 0) {
        isContinue = true;
    } else if (end != nullptr && *end > 0) {
        isContinue = false;
    }
    state_.indent.appendTo(blockText);
    endLine(isContinue ? "continue;\n" : "break;\n");
}

int FunctionDecoder::jump(int depth) {
    OpcodeReader& reader = context_->reader;
    TextBuffer& blockText = state_.text;
    const std::uint16_t target = reader.readU16();
    const int* start = state_.loopStarts.lookup(target);
    const int* end = state_.loopEnds.lookup(target);
    if (start != nullptr && *start > 0) {
        state_.indent.appendTo(blockText);
        endLine("continue;\n");
    } else if (end != nullptr && *end > 0) {
        state_.indent.appendTo(blockText);
        endLine("break;\n");
    } else {
        const std::string* label = state_.labels.lookup(target);
        if (label == nullptr) {
            const bool backward = target < reader.codePos();
            // A backward target that no instruction starts at has no line
            // to put its label in front of.
            if (backward && !state_.lineAt.has(target)) return fail(depth, false);
            state_.labelCounter += 1;
            std::string name = numberedName("Label", state_.labelCounter);
            if (backward) recordInsertion(target, name + ":\n");
            state_.labels.store(target, std::move(name));
            state_.due.set(target);
            label = state_.labels.lookup(target);
        }
        state_.indent.appendTo(blockText);
        blockText += "goto ";
        blockText += *label;
        endLine(";\n");
    }
    return -1;
}

int FunctionDecoder::doWhileTest(int depth, ExprStack& stack) {
    OpcodeReader& reader = context_->reader;
    TextBuffer& blockText = state_.text;
    const std::uint16_t target = reader.readU16();
    const std::optional<int> firstLine = state_.lineAt.lookup(target);
    if (stack.isEmpty() || !firstLine) return fail(depth, false);

    std::string doText = "\n";
    doText += state_.indent.text();
    doText += "do\n";
    doText += state_.indent.text();
    doText += "{\n";
    recordDoRange(*firstLine, state_.outLine);
    recordInsertion(target, std::move(doText));
    state_.indent.appendTo(blockText);
    blockText += "} while ( ";
    stack.fromTop(0).appendTo(blockText);
    stack.drop(1);
    endLine(" );\n");
    endLine("\n");
    return -1;
}

int FunctionDecoder::conditionalJump(int depth, std::uint16_t& stmtStart, ExprStack& stack) {
    OpcodeReader& reader = context_->reader;
    TextBuffer& blockText = state_.text;
    endLine("\n");  // a blank line before every if and while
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
    // empty body; the keyword of another is checked when the block ends.
    const std::size_t headBegin = blockText.size();
    const bool headIsWhile = nonEmpty && isLoop;
    const int headLevel = state_.indent.level();
    state_.indent.appendTo(blockText);
    blockText += keyword(headIsWhile);
    blockText += " ( ";
    stack.fromTop(0).appendTo(blockText);
    stack.drop(1);
    endLine(" )\n");
    state_.indent.appendTo(blockText);
    endLine("{\n");

    if (nonEmpty) {
        const std::uint16_t blockStart = reader.codePos();
        // A forward goto to the block's first instruction: its label goes
        // right after the opening brace.
        if (const std::string* label = state_.labels.lookup(blockStart)) {
            blockText += *label;
            endLine(":\n");
            state_.labels.remove(blockStart);
        }
        state_.lineAt.replace(blockStart, state_.outLine);
        indentIn();
        const std::optional<Opcode> first = reader.readOpcode();
        if (isLoop) {
            state_.loopStarts.add(stmtStart) += 1;
            state_.loopEnds.add(target) += 1;
        }
        const int result = decodeBlock(first, target, depth + 1, headBegin, blockStart, headIsWhile);
        if (state_.functionEnded) return 0;
        if (isLoop) {
            if ((state_.loopStarts.add(stmtStart) -= 1) <= 0) state_.loopStarts.remove(stmtStart);
            if ((state_.loopEnds.add(target) -= 1) <= 0) state_.loopEnds.remove(target);
        }
        if (result != 0) {
            dropKeyword(headBegin, headLevel, headIsWhile);
            return fail(depth, true);
        }
    } else {
        state_.indent.appendTo(blockText);
        endLine("}\n");
    }
    stmtStart = reader.codePos();
    return -1;
}

// The `count` closing braces of the blocks that end at `here`, with the
// "else" of a forward jump over an else part after the first of them.
void FunctionDecoder::closeBraces(std::uint16_t here, int& count) {
    TextBuffer& blockText = state_.text;
    const bool elseWasPending = state_.elsePending;
    while (count > 0) {
        indentOut();
        state_.indent.appendTo(blockText);
        endLine("}\n");
        count -= 1;
        if (state_.elsePending) {
            // "else" follows the first brace closed here.
            state_.indent.appendTo(blockText);
            endLine("else\n");
            state_.indent.appendTo(blockText);
            endLine("{\n");
            indentIn();
            state_.elsePending = false;
        }
    }
    state_.pendingBraces.remove(here);
    if (!elseWasPending) endLine("\n");
}

// The label of a forward goto whose target is `here`.
void FunctionDecoder::placeLabel(std::uint16_t here, const std::string& label) {
    state_.text += label;
    endLine(":\n");
    state_.labels.remove(here);
}

}  // namespace kovrin
