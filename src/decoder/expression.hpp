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
#include "format/opcodes.hpp"

namespace kovrin {

// Runs the step of `opcode`, reading its operand through the context's
// reader. The opcodes handled here are the table's kExpressionStep set.
void decodeExpression(Opcode opcode, const DecodeContext& context, ExprStack& stack);

}  // namespace kovrin
