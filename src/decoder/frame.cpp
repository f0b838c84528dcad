// The function's frame: local declarations and references to locals and
// parameters, addressed as format/frame.hpp says. The parameter list runs
// from position 0 to the highest position referenced, and the first
// reference of a position decides its type.
#include "decoder/function_decoder.hpp"
#include "format/frame.hpp"
#include "names/literal.hpp"
#include "names/symbol_table.hpp"

namespace kovrin {

void FunctionDecoder::strLocal() {
    OpcodeReader& reader = context_->reader;
    const int size = reader.readU8();
    std::string value;
    reader.readText(static_cast<std::size_t>(size) + 1, value);
    const std::uint16_t key = state_.frame.declare(op::LocalStr, static_cast<unsigned>(size));
    const std::string_view name = generateName("Lstring", state_.localNames, key);
    const std::uint32_t begin = state_.body.textSize();
    strDeclaration(state_.body.text, name, size, escapeLiteral(value));
    statement(begin);
}

void FunctionDecoder::intLocal() {
    OpcodeReader& reader = context_->reader;
    const std::int32_t value = reader.readI32();
    const std::string_view name = generateName("Lint", state_.localNames, state_.frame.declare(op::LocalInt, 0));
    const std::uint32_t begin = state_.body.textSize();
    intDeclaration(state_.body.text, name, value);
    statement(begin);
}

void FunctionDecoder::localReference(Opcode opcode, ExprStack& stack) {
    const FrameReference reference = frameReference(context_->reader.readI16());
    if (reference.local) {
        ExprText& text = stack.push();
        if (!state_.localNames.appendName(reference.localKey, text.storage())) {
            text.storage().append(kUnknownLocal);
        }
        return;
    }
    const std::size_t position = reference.parameter;
    auto& names = state_.body.paramNames;
    auto& types = state_.body.paramTypes;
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
