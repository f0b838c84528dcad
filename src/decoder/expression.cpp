#include "decoder/expression.hpp"

#include <string>

#include "names/literal.hpp"
#include "names/predefined.hpp"
#include "names/symbol_table.hpp"

namespace kovrin {

namespace {

// "L op R", each operand wrapped when compound. The longer operand is
// extended in place; only the shorter one is copied.
void binary(Opcode opcode, ExprStack& stack) {
    ExprText right = stack.pop();
    ExprText left = stack.pop();
    const std::string opText = binOpText(opcode);
    if (left.size() >= right.size()) {
        left.wrapIfCompound();
        left.append(" ");
        left.append(opText);
        left.append(right.compound() ? " ( " : " ");
        left.append(right.view());
        if (right.compound()) left.append(" )");
        left.setCompound(true);
        stack.push(std::move(left));
    } else {
        right.wrapIfCompound();
        right.prepend(" ");
        right.prepend(opText);
        right.prepend(left.compound() ? " ) " : " ");
        right.prepend(left.view());
        if (left.compound()) right.prepend("( ");
        right.setCompound(true);
        stack.push(std::move(right));
    }
}

void unary(Opcode opcode, ExprStack& stack) {
    ExprText operand = stack.pop();
    if (opcode == op::Increment || opcode == op::Decrement) {
        operand.prepend(unOpText(opcode));  // prefix form, never wrapped
    } else {
        operand.wrapIfCompound();
        operand.prepend(" ");
        operand.prepend(unOpText(opcode));
    }
    operand.setCompound(true);
    stack.push(std::move(operand));
}

// 21 takes its target from the top, 56 from below the value; both are
// written "target = value".
void assignment(Opcode opcode, ExprStack& stack) {
    ExprText top = stack.pop();
    ExprText below = stack.pop();
    ExprText& target = opcode == op::Assign ? top : below;
    ExprText& value = opcode == op::Assign ? below : top;
    if (target.size() >= value.size()) {
        target.append(" = ");
        target.append(value.view());
        target.setCompound(true);
        stack.push(std::move(target));
    } else {
        value.prepend(" = ");
        value.prepend(target.view());
        value.setCompound(true);
        stack.push(std::move(value));
    }
}

// The arguments stand in the order they come off the stack: the one pushed
// last is written first.
void call(std::string name, ExprStack& stack) {
    bool compound = hasOperatorChar(name);
    std::string text = std::move(name);
    text += '(';
    int count = 0;
    while (!stack.isEmpty()) {
        ExprText arg = stack.pop();
        if (arg.isMarker()) break;
        text += count == 0 ? " " : ", ";
        text += arg.view();
        compound = compound || arg.compound();
        ++count;
    }
    if (count > 0) text += ' ';
    text += ')';
    stack.push(ExprText::combined(std::move(text), compound));
}

}  // namespace

bool isExpressionOpcode(Opcode opcode) {
    return (opcode >= 1 && opcode <= 23) || opcode == 29 || opcode == 30 || opcode == 33 ||
           (opcode >= 35 && opcode <= 37) || opcode == 44 || opcode == 45 || opcode == 48 ||
           opcode == 49 || opcode == 56 || opcode == op::EmptyValue;
}

void decodeExpression(Opcode opcode, const DecodeContext& context, ExprStack& stack) {
    OpcodeReader& reader = context.reader;
    if (opcode >= op::FirstBinary && opcode <= op::LastBinary) {
        binary(opcode, stack);
        return;
    }
    switch (opcode) {
    case op::Not:
    case op::Increment:
    case op::Decrement:
    case op::Negate:
        unary(opcode, stack);
        break;
    case op::Assign:
    case op::AssignSwapped:
        assignment(opcode, stack);
        break;
    case op::PredefStr:
    case op::PredefInt:
        stack.pushPlain(predefVariableName(opcode, reader.readU8()));
        break;
    case op::GlobalRef:
    case op::GlobalRef2: {
        std::string name = kUnknownGlobal;
        context.globalNames.lookup(reader.readU16(), name);
        stack.pushPlain(std::move(name));
        break;
    }
    case op::StringLit: {
        std::string raw;
        reader.readText(static_cast<std::size_t>(reader.readU8()) + 1, raw);
        std::string text = "\"";
        text += escapeLiteral(raw);
        text += '"';
        stack.pushPlain(std::move(text));
        break;
    }
    case op::Int32Lit:
        stack.pushPlain(std::to_string(reader.readI32()));
        break;
    case op::Int16Lit:
        stack.pushPlain(std::to_string(reader.readI16()));
        break;
    case op::Int8Lit:
        stack.pushPlain(std::to_string(reader.readU8()));
        break;
    case op::EmptyValue:
        stack.push(ExprText());
        break;
    case op::NoEffect:
        break;
    case op::ArgsStart:
        stack.push(ExprText::argsMarker());
        break;
    case op::CallBuiltin:
        call(predefFuncName(reader.readU16()), stack);
        break;
    case op::CallScript: {
        const std::uint16_t offset = reader.readU16();
        call(offset == context.mainOffset ? std::string("main")
                                          : generateName("Func", context.functionNames, offset),
             stack);
        break;
    }
    default:
        break;
    }
}

}  // namespace kovrin
