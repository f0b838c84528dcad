#include "reader/opcodes.hpp"

#include <array>

namespace kovrin {

namespace {

struct Row {
    Opcode code;
    OpcodeInfo info;
};

// Every instruction byte that compiled SALT code uses. Bytes not listed here
// are not instructions: inside a function body they stop the decoding.
constexpr Row kRows[] = {
    {0, {"stmt", Operand::None, true}},      // statement boundary
    {1, {"not", Operand::None, true}},       // !x
    {2, {"inc", Operand::None, true}},       // ++x
    {3, {"dec", Operand::None, true}},       // --x
    {4, {"neg", Operand::None, true}},       // -x
    {5, {"mul", Operand::None, true}},       // a * b
    {6, {"div", Operand::None, true}},       // a / b
    {7, {"mod", Operand::None, true}},       // a % b
    {8, {"add", Operand::None, true}},       // a + b
    {9, {"sub", Operand::None, true}},       // a - b
    {10, {"lt", Operand::None, true}},       // a < b
    {11, {"gt", Operand::None, true}},       // a > b
    {12, {"le", Operand::None, true}},       // a <= b
    {13, {"ge", Operand::None, true}},       // a >= b
    {14, {"eq", Operand::None, true}},       // a == b
    {15, {"ne", Operand::None, true}},       // a != b
    {16, {"band", Operand::None, true}},     // a & b
    {17, {"bor", Operand::None, true}},      // a | b
    {18, {"bxor", Operand::None, true}},     // a ^ b
    {19, {"land", Operand::None, true}},     // a && b
    {20, {"lor", Operand::None, true}},      // a || b
    {21, {"assign", Operand::None, true}},   // target (top) = value (below)
    {22, {"pstr", Operand::U8, true}},       // Telix string variable by index
    {23, {"pint", Operand::U8, true}},       // Telix integer variable by index
    {24, {"gstr8", Operand::Text8, false}},  // record: str global, 1-byte size
    {25, {"gstr16", Operand::Text16, false}},// record: str global, 2-byte size
    {26, {"gint", Operand::I32, false}},     // record: int global
    {27, {"lstr", Operand::Text8, true}},    // str local declaration
    {28, {"lint", Operand::I32, true}},      // int local declaration
    {29, {"gref", Operand::U16, true}},      // global reference by record offset
    {30, {"gref", Operand::U16, true}},      // the same
    {31, {"sref", Operand::I16, true}},      // str local (<0) or parameter (>=0)
    {32, {"iref", Operand::I16, true}},      // int local (<0) or parameter (>=0)
    {33, {"str", Operand::Text8, true}},     // string literal
    {35, {"int32", Operand::I32, true}},     // integer literal
    {36, {"int16", Operand::I16, true}},     // integer literal
    {37, {"int8", Operand::U8, true}},       // integer literal, unsigned
    {40, {"jmp", Operand::Target, false}},   // unconditional jump
    {41, {"dotest", Operand::Target, false}},// do/while test, back to the body
    {42, {"jfalse", Operand::Target, false}},// conditional jump over an if/while body
    {43, {"goto", Operand::Target, false}},  // goto, or while break/continue
    {44, {"callb", Operand::U16, true}},     // call of a Telix built-in by code
    {45, {"call", Operand::U16, true}},      // call of a script function by offset
    {46, {"expr", Operand::None, false}},    // end of an expression statement
    {48, {"args", Operand::None, true}},     // start of a call's arguments
    {49, {"nop", Operand::None, true}},      // no effect
    {56, {"assignr", Operand::None, true}},  // target (below) = value (top)
};

constexpr std::array<OpcodeInfo, 256> buildTable() {
    std::array<OpcodeInfo, 256> table{};
    for (auto& info : table) info = OpcodeInfo{nullptr, Operand::None, false};
    for (const Row& row : kRows) table[row.code] = row.info;
    return table;
}

constexpr std::array<OpcodeInfo, 256> kTable = buildTable();

}  // namespace

const OpcodeInfo& opcodeInfo(std::uint8_t byte) { return kTable[byte]; }

const char* opcodeMnemonic(Opcode opcode) {
    switch (opcode) {
    case op::EndFunction: return "end";
    case op::Return: return "return";
    case op::EmptyValue: return "empty";
    case op::Continue: return "continue";
    case op::Break: return "break";
    default: return opcode < 256 ? kTable[opcode].mnemonic : nullptr;
    }
}

}  // namespace kovrin
