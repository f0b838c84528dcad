#include "decoder/frame.hpp"

#include "names/literal.hpp"

namespace kovrin {

void FunctionFrame::declareStr(unsigned size, std::string_view value, TextBuffer& text) {
    const std::string_view name = generateName("Lstring", localNames_, storage_.declare(op::LocalStr, size));
    strDeclaration(text, name, static_cast<int>(size), escapeLiteral(value));
}

void FunctionFrame::declareInt(std::int32_t value, TextBuffer& text) {
    const std::string_view name = generateName("Lint", localNames_, storage_.declare(op::LocalInt, 0));
    intDeclaration(text, name, value);
}

void FunctionFrame::reference(Opcode opcode, std::int16_t operand, ExprStack& stack, FunctionBody& body) {
    const FrameReference reference = frameReference(operand);
    if (reference.local) {
        ExprText& text = stack.push();
        if (!localNames_.appendName(reference.localKey, text.storage())) {
            text.storage().append(kUnknownLocal);
        }
        return;
    }
    const std::size_t position = reference.parameter;
    auto& names = body.paramNames;
    auto& types = body.paramTypes;
    while (names.size() < position) {
        names.push_back(paramName(static_cast<int>(names.size()) + 1));
        types.emplace_back();
    }
    if (names.size() == position) {
        names.emplace_back();
        types.emplace_back();
    }
    if (types[position].empty()) {
        names[position] = paramName(static_cast<int>(position) + 1);
        types[position] = opcode == op::LocalIntRef ? "int" : "str";
    }
    stack.pushText(names[position], false);
}

}  // namespace kovrin
