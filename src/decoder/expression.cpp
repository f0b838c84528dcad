#include "decoder/expression.hpp"

#include "decoder/later_globals.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "names/literal.hpp"
#include "names/predefined.hpp"
#include "names/symbol_table.hpp"
#include "support/copy_bytes.hpp"

namespace kovrin {

namespace {

// The operators' spellings with their lengths, from the opcode table, which
// holds them as C strings: their lengths, measured at every operator, took
// 0.6 million instructions on sixteen 64 KB compiler-shaped scripts
// (callgrind).
constexpr std::array<std::string_view, op::Count> buildSpellings() {
    std::array<std::string_view, op::Count> spellings{};
    for (Opcode o = 0; o < op::Count; ++o) {
        if (const char* spelling = opcodeInfo(o).spelling) spellings[o] = spelling;
    }
    return spellings;
}
constexpr std::array<std::string_view, op::Count> kSpellings = buildSpellings();

// "L op R", each operand wrapped when compound. The longer operand is
// extended in place; only the shorter one is copied. The pieces around it
// are put in place in one step at each end, their length known first: with
// an append for each piece, a binary operator took about 255 instructions
// on sixteen 64 KB compiler-shaped scripts, this way 215 (callgrind).
void binary(Opcode opcode, ExprStack& stack) {
    stack.ensure(2);
    ExprText& right = stack.fromTop(0);
    ExprText& left = stack.fromTop(1);
    const std::string_view opText = kSpellings[opcode];
    const bool leftWrapped = left.compound();
    const bool rightWrapped = right.compound();
    if (left.size() >= right.size()) {
        // [( ]L[ )] op [( ]R[ )]: "( " in front of L, the rest behind it.
        if (leftWrapped) std::memcpy(left.frontRoom(2), "( ", 2);
        const std::string_view r = right.view();
        const std::size_t n = (leftWrapped ? 2 : 0) + 1 + opText.size() + (rightWrapped ? 3 : 1) + r.size() +
                              (rightWrapped ? 2 : 0);
        char* at = left.storage().extend(n);
        if (leftWrapped) {
            std::memcpy(at, " )", 2);
            at += 2;
        }
        *at++ = ' ';
        copyBytes(at, opText.data(), opText.size());
        at += opText.size();
        if (rightWrapped) {
            std::memcpy(at, " ( ", 3);
            at += 3;
        } else {
            *at++ = ' ';
        }
        copyBytes(at, r.data(), r.size());
        at += r.size();
        if (rightWrapped) std::memcpy(at, " )", 2);
        left.setOperatorResult();
        stack.drop(1);
    } else {
        // The same text, all but R's " )" in front of R.
        const std::string_view l = left.view();
        const std::size_t n = (leftWrapped ? 2 : 0) + l.size() + (leftWrapped ? 3 : 1) + opText.size() + 1 +
                              (rightWrapped ? 2 : 0);
        char* at = right.frontRoom(n);
        if (leftWrapped) {
            std::memcpy(at, "( ", 2);
            at += 2;
        }
        copyBytes(at, l.data(), l.size());
        at += l.size();
        if (leftWrapped) {
            std::memcpy(at, " ) ", 3);
            at += 3;
        } else {
            *at++ = ' ';
        }
        copyBytes(at, opText.data(), opText.size());
        at += opText.size();
        *at++ = ' ';
        if (rightWrapped) {
            std::memcpy(at, "( ", 2);
            right.append(" )");
        }
        right.setOperatorResult();
        stack.fold(1);
    }
}

void unary(Opcode opcode, ExprStack& stack) {
    stack.ensure(1);
    ExprText& operand = stack.fromTop(0);
    const std::string_view opText = kSpellings[opcode];
    if (opcode == op::Increment || opcode == op::Decrement) {
        operand.prepend(opText);  // prefix form, never wrapped
    } else {
        operand.wrapIfCompound();
        operand.prepend(" ");
        operand.prepend(opText);
    }
    operand.setOperatorResult();
}

// 21 takes its target from the top, 56 from below the value; both are
// written "target = value".
void assignment(Opcode opcode, ExprStack& stack) {
    stack.ensure(2);
    ExprText& top = stack.fromTop(0);
    ExprText& below = stack.fromTop(1);
    ExprText& target = opcode == op::Assign ? top : below;
    ExprText& value = opcode == op::Assign ? below : top;
    ExprText* result = &value;
    if (target.size() >= value.size()) {
        target.append(" = ");
        value.appendTo(target.storage());
        result = &target;
    } else {
        value.prepend(" = ");
        value.prepend(target.view());
    }
    result->setOperatorResult();
    if (result == &top) {
        stack.fold(1);
    } else {
        stack.drop(1);
    }
}

// The arguments are the texts above the topmost argument marker (all of the
// stack when it has none), and they stand in the order they come off the
// stack: the one pushed last is written first. They and the marker give way
// to the call's text, which is made in the marker's place; without a marker,
// in a new text that then takes the place of the arguments.
void call(std::string_view name, bool nameCompound, ExprStack& stack) {
    const std::size_t available = stack.size();
    std::size_t count = 0;
    std::size_t argsLength = 0;
    while (count < available && !stack.fromTop(count).isMarker()) {
        argsLength += stack.fromTop(count).size();
        ++count;
    }
    const bool marked = count < available;
    ExprText& result = marked ? stack.fromTop(count) : stack.push();
    const std::size_t firstArg = marked ? 0 : 1;  // where the arguments stand from the top
    result.reset();
    // "name()", or "name( a, b )": the text's length is known, and its
    // pieces are put in place one after the other. A text too long to be
    // held in the object takes 16 bytes of room beyond its end, so that an
    // argument of up to 16 characters is copied in one 16-byte step; a short
    // one keeps to the object, since a stack can hold many of them.
    const std::size_t length = name.size() + 2 + (count == 0 ? 0 : argsLength + 2 * count);
    const bool roomy = length > TextBuffer::kInline;
    TextBuffer& text = result.storage();
    char* at = text.extend(roomy ? length + 16 : length);
    text.truncate(length);
    copyBytes(at, name.data(), name.size());
    at += name.size();
    *at++ = '(';
    Compound compound = nameCompound ? Compound::Yes : Compound::No;
    for (std::size_t i = 0; i < count; ++i) {
        const ExprText& arg = stack.fromTop(firstArg + i);
        if (i == 0) {
            *at++ = ' ';
        } else {
            at[0] = ',';
            at[1] = ' ';
            at += 2;
        }
        if (roomy) {
            arg.copyTo(at);
        } else {
            copyBytes(at, arg.view().data(), arg.size());
        }
        at += arg.size();
        compound = std::max(compound, arg.compoundState());
    }
    if (count > 0) *at++ = ' ';
    *at = ')';
    result.setCompound(compound);
    if (marked) {
        stack.drop(count);
    } else {
        stack.fold(count);
    }
}

// A number in decimal; only a negative one holds an operator character.
// The digits are written straight into the new text, whose own 16 bytes
// hold the 11 characters of any 32-bit number.
void pushNumber(std::int32_t value, ExprStack& stack) {
    constexpr std::size_t kMaxDigits = 11;  // "-2147483648"
    static_assert(kMaxDigits <= TextBuffer::kInline);
    ExprText& text = stack.push();
    TextBuffer& storage = text.storage();
    char* const at = storage.extend(kMaxDigits);
    // Most numbers in scripts have one or two digits: they are written
    // here, the rest by the library (which took about 60 instructions a
    // number, callgrind).
    char* end;
    if (static_cast<std::uint32_t>(value) < 10) {
        at[0] = static_cast<char>('0' + value);
        end = at + 1;
    } else if (static_cast<std::uint32_t>(value) < 100) {
        at[0] = static_cast<char>('0' + value / 10);
        at[1] = static_cast<char>('0' + value % 10);
        end = at + 2;
    } else {
        end = std::to_chars(at, at + kMaxDigits, value).ptr;
    }
    storage.truncate(static_cast<std::size_t>(end - storage.data()));
    text.setCompound(value < 0);
}

// The fallback names of unknown Telix variables are kept in `spare`, which
// lives here and not in the dispatch. No predefined variable's name holds
// an operator character, nor does a fallback (a prefix and an index of 0 to
// 255), so the name is not searched for one: that search took 0.6 million
// instructions on sixteen 64 KB compiler-shaped scripts (callgrind).
void predefVariable(Opcode opcode, unsigned index, ExprStack& stack) {
    std::string spare;
    stack.pushText(predefVariableName(opcode, index, spare), false);
}

// Whether a literal holds an operator character is left to its text.
void stringLiteral(std::span<const std::uint8_t> raw, ExprStack& stack) {
    ExprText& literal = stack.push();
    TextBuffer& text = literal.storage();
    text += '"';
    appendEscaped(text, std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()));
    text += '"';
    literal.setCompound(Compound::AsText);
}

void callBuiltin(std::uint16_t code, ExprStack& stack) {
    std::string spare;
    // The names of the built-ins hold no operator character; the fallback
    // of an unknown one may ("PredefFunc:-5").
    const std::string_view name = predefFuncName(code, spare);
    call(name, !spare.empty() && hasOperatorChar(name), stack);
}

using Step = ExpressionStep;

void noStep(Opcode, const DecodeContext&, ExprStack&) {}

void binaryStep(Opcode opcode, const DecodeContext&, ExprStack& stack) { binary(opcode, stack); }
void unaryStep(Opcode opcode, const DecodeContext&, ExprStack& stack) { unary(opcode, stack); }
void assignmentStep(Opcode opcode, const DecodeContext&, ExprStack& stack) { assignment(opcode, stack); }

void predefVariableStep(Opcode opcode, const DecodeContext& context, ExprStack& stack) {
    predefVariable(opcode, context.reader.readU8(), stack);
}

// Generated names and the mark of a global named later hold no operator
// character.
void globalStep(Opcode, const DecodeContext& context, ExprStack& stack) {
    ExprText& text = stack.push();
    const std::uint16_t offset = context.reader.readU16();
    if (!context.globalNames.appendName(offset, text.storage())) {
        appendLaterGlobal(text.storage(), offset);
        context.laterGlobals.push_back(offset);
        context.marksMade = true;
    }
}

void stringStep(Opcode, const DecodeContext& context, ExprStack& stack) {
    OpcodeReader& reader = context.reader;
    stringLiteral(reader.readSpan(static_cast<std::size_t>(reader.readU8()) + 1), stack);
}

void int32Step(Opcode, const DecodeContext& context, ExprStack& stack) { pushNumber(context.reader.readI32(), stack); }
void int16Step(Opcode, const DecodeContext& context, ExprStack& stack) { pushNumber(context.reader.readI16(), stack); }
void int8Step(Opcode, const DecodeContext& context, ExprStack& stack) { pushNumber(context.reader.readU8(), stack); }
void emptyStep(Opcode, const DecodeContext&, ExprStack& stack) { stack.push(); }
void markerStep(Opcode, const DecodeContext&, ExprStack& stack) { stack.push().makeMarker(); }
void builtinStep(Opcode, const DecodeContext& context, ExprStack& stack) {
    callBuiltin(context.reader.readU16(), stack);
}

// "main" and the generated names hold no operator character.
void scriptCallStep(Opcode, const DecodeContext& context, ExprStack& stack) {
    const std::uint16_t offset = context.reader.readU16();
    call(calledFunctionName(context.functionNames, offset, context.mainOffset), false, stack);
}

// Every opcode of the table's kExpressionStep set has a step, which does
// nothing unless it is set here.
constexpr std::array<Step, op::Count> buildSteps() {
    std::array<Step, op::Count> steps{};
    for (Opcode o = 0; o < op::Count; ++o) steps[o] = inSet(o, kExpressionStep) ? noStep : nullptr;
    // Only an opcode of the set takes a step: another is a compile error.
    const auto set = [&steps](Opcode o, Step step) {
        if (!inSet(o, kExpressionStep)) throw "an expression step for an opcode outside the set";
        steps[o] = step;
    };
    for (Opcode o = 0; o < op::Count; ++o) {
        if (isBinaryOperator(o)) set(o, binaryStep);
        if (isUnaryOperator(o)) set(o, unaryStep);
    }
    set(op::Assign, assignmentStep);
    set(op::AssignSwapped, assignmentStep);
    set(op::PredefStr, predefVariableStep);
    set(op::PredefInt, predefVariableStep);
    set(op::GlobalRef, globalStep);
    set(op::GlobalRef2, globalStep);
    set(op::StringLit, stringStep);
    set(op::Int32Lit, int32Step);
    set(op::Int16Lit, int16Step);
    set(op::Int8Lit, int8Step);
    set(op::EmptyValue, emptyStep);
    set(op::ArgsStart, markerStep);
    set(op::CallBuiltin, builtinStep);
    set(op::CallScript, scriptCallStep);
    return steps;
}

}  // namespace

constexpr std::array<ExpressionStep, op::Count> kExpressionSteps = buildSteps();

}  // namespace kovrin
