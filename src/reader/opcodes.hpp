// The instruction set of compiled SALT code, written down once.
//
// Each instruction is one opcode byte followed by its operand bytes
// (little-endian). The reader turns some byte sequences into opcodes above
// 255: '&' 'B' ends a function (256), '&' alone or a jump onto an 'B' is a
// return (257), '&' '*' an empty value before a conditional jump (258), and
// a '+' jump it recognises as a do/while continue or break becomes 259 or
// 260.
#pragma once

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

struct OpcodeInfo {
    const char* mnemonic;  // short name for listings; nullptr: no instruction
    Operand operand;
    // True for the instructions that build expressions (operators, operands,
    // calls, assignments, argument markers): the reader's continue test scans
    // through them looking for a do/while test.
    bool expression;
};

// The one table of instruction bytes 0..255.
const OpcodeInfo& opcodeInfo(std::uint8_t byte);

// Mnemonic for any delivered opcode, 256..260 included; nullptr when unknown.
const char* opcodeMnemonic(Opcode opcode);

}  // namespace kovrin
