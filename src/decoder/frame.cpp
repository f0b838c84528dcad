// The function's frame: local declarations and references to locals and
// parameters.
//
// Locals are addressed by the size of local storage up to and including
// them: an int local takes 5 bytes, a str local of declared size L takes
// L + 3. The size just after a declaration is the local's key; a reference
// carries the negated key. A reference with a non-negative operand names the
// parameter at that position; the parameter list runs from position 0 to the
// highest position referenced, and the first reference of a position decides
// its type.
#include "decoder/function_decoder.hpp"
#include "names/literal.hpp"
#include "names/symbol_table.hpp"

namespace kovrin {

void FunctionDecoder::strLocal() {
    OpcodeReader& reader = context_->reader;
    const int size = reader.readU8();
    std::string value;
    reader.readText(static_cast<std::size_t>(size) + 1, value);
    state_.localsSize = static_cast<std::int16_t>(state_.localsSize + size + 3);
    const std::string_view name =
        generateName("Lstring", state_.localNames, static_cast<std::uint16_t>(state_.localsSize));
    strDeclaration(state_.text, state_.indent.text(), name, size, escapeLiteral(value));
    lineEnded();
}

void FunctionDecoder::intLocal() {
    OpcodeReader& reader = context_->reader;
    const std::int32_t value = reader.readI32();
    state_.localsSize = static_cast<std::int16_t>(state_.localsSize + 5);
    const std::string_view name =
        generateName("Lint", state_.localNames, static_cast<std::uint16_t>(state_.localsSize));
    intDeclaration(state_.text, state_.indent.text(), name, value);
    lineEnded();
}

void FunctionDecoder::localReference(Opcode opcode, ExprStack& stack) {
    const std::int16_t operand = context_->reader.readI16();
    if (operand < 0) {
        // The key is the negated operand in 16-bit arithmetic.
        ExprText& text = stack.push();
        if (!state_.localNames.appendName(static_cast<std::uint16_t>(-static_cast<int>(operand)),
                                          text.storage())) {
            text.storage().append(kUnknownLocal);
        }
        return;
    }
    const auto position = static_cast<std::size_t>(operand);
    auto& names = state_.paramNames;
    auto& types = state_.paramTypes;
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
