// The instruction set of compiled SALT code, written down once.
//
// Each instruction is one opcode byte followed by its operand bytes
// (little-endian). The reader turns some byte sequences into opcodes above
// 255: '&' 'B' ends a function (256), '&' alone or a jump onto an 'B' is a
// return (257), '&' '*' an empty value before a conditional jump (258), and
// a '+' jump it recognises as a do/while continue or break becomes 259 or
// 260.
//
// One table, below, says for every opcode 0..260 its mnemonic, the layout
// of its operand and the sets it belongs to; the reader, the decoder, the
// script walk, the listing and the compiler all take these facts from it,
// and nothing else lists them. The table is constexpr in this header so
// that the questions asked of every instruction (is it an expression step?)
// compile to one load from a 261-byte array.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kovrin {

using Opcode = std::uint16_t;

namespace op {
inline constexpr Opcode StatementStart = 0;  // 0x00 the next statement starts here
inline constexpr Opcode Not = 1;             // unary "!"
inline constexpr Opcode Increment = 2;       // unary "++", written in prefix form
inline constexpr Opcode Decrement = 3;       // unary "--"
inline constexpr Opcode Negate = 4;          // unary "-"
inline constexpr Opcode FirstBinary = 5;     // 5..20: * / % + - < > <= >= == != & | ^ && ||
inline constexpr Opcode LastBinary = 20;
inline constexpr Opcode Assign = 21;         // target on top, value below
inline constexpr Opcode PredefStr = 22;      // u8 index: Telix string variable
inline constexpr Opcode PredefInt = 23;      // u8 index: Telix integer variable
inline constexpr Opcode GlobalStr8 = 24;     // record: u8 size, size+1 bytes of storage
inline constexpr Opcode GlobalStr16 = 25;    // record: u16 size, size+1 bytes of storage
inline constexpr Opcode GlobalInt = 26;      // record: i32 value
inline constexpr Opcode LocalStr = 27;       // u8 size L, L+1 bytes of initial text
inline constexpr Opcode LocalInt = 28;       // i32 initial value
inline constexpr Opcode GlobalRef = 29;      // u16 code offset of the global's record
inline constexpr Opcode GlobalRef2 = 30;     // the same as 29
inline constexpr Opcode LocalStrRef = 31;    // i16: negative local key, else parameter position
inline constexpr Opcode LocalIntRef = 32;    // i16: as 31
inline constexpr Opcode StringLit = 33;      // '!' u8 length L, L+1 bytes (zero bytes dropped)
inline constexpr Opcode Int32Lit = 35;       // '#' i32
inline constexpr Opcode Int16Lit = 36;       // '$' i16
inline constexpr Opcode Int8Lit = 37;        // '%' u8
inline constexpr Opcode Jump = 40;           // '(' u16 target: over an else part, or back to a while test
inline constexpr Opcode DoWhileTest = 41;    // ')' u16 target: back to the start of a do/while body
inline constexpr Opcode CondJump = 42;       // '*' u16 target: forward over an if or while body
inline constexpr Opcode Goto = 43;           // '+' u16 target: goto, or while break/continue
inline constexpr Opcode CallBuiltin = 44;    // ',' u16 built-in function code
inline constexpr Opcode CallScript = 45;     // '-' u16 code offset of the called function
inline constexpr Opcode ExprStatement = 46;  // '.' end of an expression statement
inline constexpr Opcode ArgsStart = 48;      // '0' start of a call's arguments
inline constexpr Opcode NoEffect = 49;       // '1'
inline constexpr Opcode AssignSwapped = 56;  // '8' target below the value
inline constexpr Opcode EndFunction = 256;   // '&' 'B'
inline constexpr Opcode Return = 257;        // '&', or '+' onto a 'B'
inline constexpr Opcode EmptyValue = 258;    // '&' '*' (the '*' stays unread)
inline constexpr Opcode Continue = 259;      // '+' to a do/while test
inline constexpr Opcode Break = 260;         // '+' to just past a do/while test
inline constexpr Opcode Count = 261;         // every opcode is below this
}  // namespace op

inline constexpr std::uint8_t kJumpByte = 0x2B;       // '+'
inline constexpr std::uint8_t kAmpersandByte = 0x26;  // '&'
inline constexpr std::uint8_t kEndByte = 0x42;        // 'B'
inline constexpr std::uint8_t kCondJumpByte = 0x2A;   // '*'
inline constexpr std::uint8_t kJumpOpByte = 0x28;     // '('
inline constexpr std::uint8_t kDoTestByte = 0x29;     // ')'

// The shape of the operand bytes behind an instruction byte.
enum class Operand : std::uint8_t {
    None,      // no operand
    U8,        // 1 byte, unsigned
    U16,       // 2 bytes, unsigned
    I16,       // 2 bytes, signed
    I32,       // 4 bytes, signed
    Target,    // 2 bytes, an absolute code offset
    Text8,     // 1-byte length L, then L + 1 bytes of text (zero bytes dropped)
    Text16,    // 2-byte length L, then L + 1 bytes of text (zero bytes dropped)
};

// Bytes of the operand's fixed part: the whole operand for numbers and
// targets, the length field for texts (which then hold L + 1 more bytes).
constexpr std::size_t operandFieldSize(Operand operand) {
    switch (operand) {
    case Operand::None: return 0;
    case Operand::U8:
    case Operand::Text8: return 1;
    case Operand::U16:
    case Operand::I16:
    case Operand::Target:
    case Operand::Text16: return 2;
    case Operand::I32: return 4;
    }
    return 0;
}

// The sets an opcode can belong to; an opcode's `sets` is a mask of them.
enum OpcodeSet : std::uint8_t {
    // Handled by the expression steps: operators, operands, calls,
    // assignments, argument markers. They work on the stack of texts and
    // make no line of their own.
    kExpressionStep = 1,
    // What the reader's continue test scans through on its way to a
    // do/while test: the expression steps that are single bytes in the
    // file, with statement boundaries, local declarations and local and
    // parameter references.
    kLoopTestPath = 2,
    // May be the first instruction of a function record.
    kFunctionStart = 4,
    // Begins a global declaration record.
    kGlobalRecord = 8,
};

struct OpcodeInfo {
    const char* mnemonic;  // short name for listings; nullptr: no instruction
    Operand operand;
    std::uint8_t sets;     // OpcodeSet bits

    constexpr bool in(OpcodeSet set) const { return (sets & set) != 0; }
};

namespace opcode_table {

inline constexpr std::uint8_t E = kExpressionStep;
inline constexpr std::uint8_t L = kLoopTestPath;
inline constexpr std::uint8_t F = kFunctionStart;
inline constexpr std::uint8_t G = kGlobalRecord;

struct Row {
    Opcode code;
    OpcodeInfo info;
};

// Every opcode that compiled SALT code uses. Bytes not listed here are not
// instructions: inside a function body they stop the decoding.
inline constexpr Row kRows[] = {
    {0, {"stmt", Operand::None, L}},                  // statement boundary
    {1, {"not", Operand::None, E | L | F}},           // !x
    {2, {"inc", Operand::None, E | L | F}},           // ++x
    {3, {"dec", Operand::None, E | L | F}},           // --x
    {4, {"neg", Operand::None, E | L | F}},           // -x
    {5, {"mul", Operand::None, E | L | F}},           // a * b
    {6, {"div", Operand::None, E | L | F}},           // a / b
    {7, {"mod", Operand::None, E | L | F}},           // a % b
    {8, {"add", Operand::None, E | L | F}},           // a + b
    {9, {"sub", Operand::None, E | L | F}},           // a - b
    {10, {"lt", Operand::None, E | L | F}},           // a < b
    {11, {"gt", Operand::None, E | L | F}},           // a > b
    {12, {"le", Operand::None, E | L | F}},           // a <= b
    {13, {"ge", Operand::None, E | L | F}},           // a >= b
    {14, {"eq", Operand::None, E | L | F}},           // a == b
    {15, {"ne", Operand::None, E | L | F}},           // a != b
    {16, {"band", Operand::None, E | L | F}},         // a & b
    {17, {"bor", Operand::None, E | L | F}},          // a | b
    {18, {"bxor", Operand::None, E | L | F}},         // a ^ b
    {19, {"land", Operand::None, E | L | F}},         // a && b
    {20, {"lor", Operand::None, E | L | F}},          // a || b
    {21, {"assign", Operand::None, E | L | F}},       // target (top) = value (below)
    {22, {"pstr", Operand::U8, E | L | F}},           // Telix string variable by index
    {23, {"pint", Operand::U8, E | L | F}},           // Telix integer variable by index
    {24, {"gstr8", Operand::Text8, G}},               // record: str global, 1-byte size
    {25, {"gstr16", Operand::Text16, G}},             // record: str global, 2-byte size
    {26, {"gint", Operand::I32, G}},                  // record: int global
    {27, {"lstr", Operand::Text8, L | F}},            // str local declaration
    {28, {"lint", Operand::I32, L | F}},              // int local declaration
    {29, {"gref", Operand::U16, E | L | F}},          // global reference by record offset
    {30, {"gref", Operand::U16, E | L | F}},          // the same
    {31, {"sref", Operand::I16, L | F}},              // str local (<0) or parameter (>=0)
    {32, {"iref", Operand::I16, L | F}},              // int local (<0) or parameter (>=0)
    {33, {"str", Operand::Text8, E | L | F}},         // string literal
    {35, {"int32", Operand::I32, E | L | F}},         // integer literal
    {36, {"int16", Operand::I16, E | L | F}},         // integer literal
    {37, {"int8", Operand::U8, E | L | F}},           // integer literal, unsigned
    {40, {"jmp", Operand::Target, F}},                // unconditional jump
    {41, {"dotest", Operand::Target, F}},             // do/while test, back to the body
    {42, {"jfalse", Operand::Target, F}},             // conditional jump over an if/while body
    {43, {"goto", Operand::Target, F}},               // goto, or while break/continue
    {44, {"callb", Operand::U16, E | L | F}},         // call of a Telix built-in by code
    {45, {"call", Operand::U16, E | L | F}},          // call of a script function by offset
    {46, {"expr", Operand::None, F}},                 // end of an expression statement
    {48, {"args", Operand::None, E | L | F}},         // start of a call's arguments
    {49, {"nop", Operand::None, E | L | F}},          // no effect
    {56, {"assignr", Operand::None, E | L}},          // target (below) = value (top)
    {256, {"end", Operand::None, F}},                 // end of the function
    {257, {"return", Operand::None, F}},              // return (the jump behind it belongs to it)
    {258, {"empty", Operand::None, E | F}},           // empty value before a conditional jump
    {259, {"continue", Operand::None, 0}},            // continue of a do/while loop
    {260, {"break", Operand::None, 0}},               // break out of a do/while loop
};

constexpr std::array<OpcodeInfo, op::Count> build() {
    std::array<OpcodeInfo, op::Count> table{};
    for (auto& info : table) info = OpcodeInfo{nullptr, Operand::None, 0};
    for (const Row& row : kRows) table[row.code] = row.info;
    return table;
}

inline constexpr std::array<OpcodeInfo, op::Count> kTable = build();
inline constexpr OpcodeInfo kNoInstruction{nullptr, Operand::None, 0};

// The sets alone, a byte per opcode: what is asked of every instruction
// stays in a few cache lines.
constexpr std::array<std::uint8_t, op::Count> buildSets() {
    std::array<std::uint8_t, op::Count> sets{};
    for (std::size_t i = 0; i < sets.size(); ++i) sets[i] = kTable[i].sets;
    return sets;
}
inline constexpr std::array<std::uint8_t, op::Count> kSets = buildSets();

}  // namespace opcode_table

// What the table says of `opcode`; an opcode that is no instruction (one
// not listed, or any value from op::Count on) has no mnemonic and no set.
constexpr const OpcodeInfo& opcodeInfo(Opcode opcode) {
    return opcode < op::Count ? opcode_table::kTable[opcode] : opcode_table::kNoInstruction;
}

constexpr bool inSet(Opcode opcode, OpcodeSet set) {
    return opcode < op::Count && (opcode_table::kSets[opcode] & set) != 0;
}

// Mnemonic for any delivered opcode, 256..260 included; nullptr when unknown.
constexpr const char* opcodeMnemonic(Opcode opcode) { return opcodeInfo(opcode).mnemonic; }

}  // namespace kovrin
