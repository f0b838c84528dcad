// Expression steps: the opcodes that build expression texts on the stack.
//
// Operands push their text (names, literals); operators pop their operands
// and push the combined text; calls pop their arguments back to the argument
// marker. Spacing is fixed: "a + b", "- a", "++a", "a = b", "f( a, b )",
// "f()". Both operands of a binary operator and the operand of "!" and unary
// "-" are wrapped as "( x )" whenever they hold an operator character,
// whatever the precedence; nothing else is ever wrapped.
#pragma once

#include "decoder/decode_context.hpp"
#include "decoder/expr_stack.hpp"
#include "reader/opcodes.hpp"

namespace kovrin {

// True for the opcodes handled here. Asked of every instruction, so it is
// kept where the compiler can fold it into the caller.
inline bool isExpressionOpcode(Opcode opcode) {
    return (opcode >= 1 && opcode <= 23) || opcode == 29 || opcode == 30 || opcode == 33 ||
           (opcode >= 35 && opcode <= 37) || opcode == 44 || opcode == 45 || opcode == 48 ||
           opcode == 49 || opcode == 56 || opcode == op::EmptyValue;
}

// Runs the step of `opcode`, reading its operand through the context's
// reader.
void decodeExpression(Opcode opcode, const DecodeContext& context, ExprStack& stack);

}  // namespace kovrin
