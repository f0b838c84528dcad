#include "decoder/expression.hpp"

#include <string>

#include "names/literal.hpp"
#include "names/predefined.hpp"
#include "names/symbol_table.hpp"

namespace kovrin {

namespace {

void appendOperand(std::string& out, const ExprText& operand) {
    if (operand.compound) {
        out += "( ";
        out += operand.text;
        out += " )";
    } else {
        out += operand.text;
    }
}

void binary(Opcode opcode, ExprStack& stack) {
    ExprText right = stack.pop();
    ExprText left = stack.pop();
    const std::string opText = binOpText(opcode);
    std::string text;
    text.reserve(left.text.size() + right.text.size() + opText.size() + 10);
    appendOperand(text, left);
    text += ' ';
    text += opText;
    text += ' ';
    appendOperand(text, right);
    stack.push(ExprText{std::move(text), true, false});
}

void unary(Opcode opcode, ExprStack& stack) {
    ExprText operand = stack.pop();
    std::string text = unOpText(opcode);
    if (opcode == op::Increment || opcode == op::Decrement) {
        text += operand.text;  // prefix form, never wrapped
    } else {
        text += ' ';
        appendOperand(text, operand);
    }
    stack.push(ExprText{std::move(text), true, false});
}

// 21 takes its target from the top, 56 from below the value; both are
// written target first.
void assignment(Opcode opcode, ExprStack& stack) {
    ExprText top = stack.pop();
    ExprText below = stack.pop();
    ExprText& target = opcode == op::Assign ? top : below;
    ExprText& value = opcode == op::Assign ? below : top;
    std::string text;
    text.reserve(target.text.size() + value.text.size() + 3);
    text += target.text;
    text += " = ";
    text += value.text;
    stack.push(ExprText{std::move(text), true, false});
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
        if (arg.marker) break;
        text += count == 0 ? " " : ", ";
        text += arg.text;
        compound = compound || arg.compound;
        ++count;
    }
    if (count > 0) text += ' ';
    text += ')';
    stack.push(ExprText{std::move(text), compound, false});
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
        stack.push(ExprText{});
        break;
    case op::NoEffect:
        break;
    case op::ArgsStart:
        stack.push(ExprText{std::string(kArgsMarker), true, true});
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
