// Expressions: parsed into a list of the instructions they compile to,
// then written as stack code.
//
// The parser is an operator-precedence parser with explicit stacks, not a
// recursive descent: 10,000 nested parentheses or a chain of a million
// additions cost heap memory and never the call stack. What it makes is
// the expression in postfix order, one node an instruction, in one array
// that is reused from statement to statement: an operator's node follows
// its operands' nodes, which is the order the code takes, so the code is
// written by one pass along the array. Only a call's arguments are in the
// reverse order in the code; the nodes keep the source's order, a call's
// opening node knows where each of its arguments begins, and the pass
// writes them last to first, keeping a stack of the calls it is in. (A
// tree walked node by node, as this was, pushed and popped every node with
// the state of its visit; here a node costs its instruction and a compare.)
//
// Each operator's opcode and precedence are the opcode table's
// (format/opcodes.hpp), found there by the operator's spelling: SALT's,
// which are C's for the operators the two share. All binary operators group
// left to right, = right to left.
//
// Code: a binary operator is its left operand's code, its right operand's
// code and the operator's opcode; an assignment is the target, the value and
// opcode 56 (the target below the value, the order the source reads); a call
// is opcode 48, the arguments from the last to the first, and the call (the
// decoder takes the last-pushed argument as the first). An integer literal
// takes the narrowest of its three widths: 37 for 0 to 255, 36 for a 16-bit
// value, 35 otherwise. A global is referenced with opcode 29.
//
// A minus sign written directly against digits where an operand is expected
// is part of a negative literal ("-5"); with a space between, or before
// anything else, it is the negation operator ("- 5" negates the literal 5).
// That is how kovrin tells the two apart in its output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/code_buffer.hpp"
#include "compiler/diagnostics.hpp"
#include "compiler/lexer.hpp"

namespace kovrin::compiler {

// Operator: a unary or binary operator or an assignment, its opcode alone.
// CallOpen: where a call's arguments begin (the code's 48); CallClose: the
// call itself, behind its arguments.
enum class NodeKind : std::uint8_t { Int, Str, Var, Operator, CallOpen, CallClose };

struct Node {
    NodeKind kind;
    std::uint8_t opcode = 0;   // Var: 22, 23, 29, 31 or 32; Operator: the operator; CallOpen, CallClose: 44 or 45
    std::uint16_t operand = 0; // Var: the operand; calls 44: the built-in's code
    std::int32_t value = 0;    // Int: the value; calls 45: the called function's index; Var 29: the forward reference's index + 1, or 0
    std::uint32_t a = 0;       // Str: offset in the string pool; CallOpen: its first entry in the argument starts
    std::uint32_t b = 0;       // Str: length; CallOpen, CallClose: argument count
    std::uint32_t line = 0;
    std::uint32_t column = 0;  // calls: the column of the function's name
};

// Turns names into nodes: the statement compiler knows the scopes. Each
// reports its own errors (an undeclared name) and still fills in a node, so
// that parsing goes on.
class NameResolver {
public:
    virtual void variable(const Token& token, std::string_view name, Node& out) = 0;
    // `out` gets the opcode 44 and the code, or 45 and the function's index.
    virtual void callee(const Token& token, std::string_view name, Node& out) = 0;

protected:
    ~NameResolver() = default;
};

// An operand patched once the offset it names is known: a call of a script
// function defined further on, or a reference to a global declared further
// on.
struct CallFixup {
    std::size_t at;          // byte index of the 2-byte operand
    std::uint32_t function;  // the function's index; for a global, the reference's index
    bool global = false;
    std::uint32_t arguments = 0;         // a call: how many it passes
    std::uint32_t line = 0, column = 0;  // a call: where its name stands
};

class ExpressionParser {
public:
    ExpressionParser(Lexer& lexer, Diagnostics& diagnostics, NameResolver& names)
        : lexer_(lexer), diagnostics_(diagnostics), names_(names) {}

    // Parses one expression from the current token; it ends before the first
    // token that cannot continue it (a ';', an unmatched ')', ...). Returns
    // the root (the index of its last node), or -1 after a syntax error
    // (reported).
    int parse();
    // Appends the code of the expression whose root parse() returned last.
    void emit(int root, CodeBuffer& code, std::vector<CallFixup>& calls);

private:
    enum class Entry : std::uint8_t { Unary, Binary, Assign, Paren, Call };
    struct Pending {
        Entry entry;
        std::uint8_t opcode;
        std::uint8_t precedence;
        std::uint32_t line;
        std::uint32_t column;
        std::uint32_t node;      // Call: its CallOpen node; Assign: the first node of the value
        std::uint32_t argsBase;  // Call: where the starts of its arguments are in args_
    };

    std::uint32_t add(const Node& node);
    bool operand(const Token& token);
    void reduceAbove(int precedence, bool rightAssociative);
    void reduceOne();
    bool closeCall();

    Lexer& lexer_;
    Diagnostics& diagnostics_;
    NameResolver& names_;
    std::vector<Node> nodes_;
    // For each call, from the CallOpen's `a` on: the first node of each of
    // its arguments, then its CallClose.
    std::vector<std::uint32_t> argStarts_;
    std::string strings_;
    std::vector<Pending> pending_;
    std::vector<std::uint32_t> args_;      // the argument starts of the calls still open
    // The calls whose arguments emit() is writing: the CallOpen, the
    // arguments still to write and the end of what encloses the call.
    struct Open {
        std::uint32_t call;
        std::uint32_t left;
        std::uint32_t end;
    };
    std::vector<Open> open_;
};

}  // namespace kovrin::compiler
