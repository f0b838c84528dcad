// CanonicalScript: a compiled script reduced to what it does, so that two
// scripts that differ only in how they encode the same program compare equal.
//
// The script is read the way the decompiler reads it, through the one opcode
// reader and the one opcode table: the records up to codeSize, every
// function from its first opcode through its end instruction, every jump
// classified by the reader. What is kept is what the program means:
//
// - Globals in their order among themselves: kind (int or str), declared
//   size, initial value (a str's text without its zero bytes). Whether a str
//   has a 1- or a 2-byte size field, and where global records stand between
//   the functions, is dropped.
// - Functions in their order, main among them by position, and in each the
//   instructions. Statement marks (0) and no-ops (49) are dropped; integer
//   literals of every width become one literal of the value; 29 and 30
//   become one global reference; a literal's text loses its zero bytes and
//   its length field; every form of return the reader delivers (a lone '&',
//   '&' with the jump behind it, a jump onto an end of function) is one
//   return; the '+' jumps that the reader names continue and break are the
//   jumps they are, by their targets.
// - Assignments: 21 (target on top of the value) becomes 56 (target below
//   it) with its two operand runs swapped in place, so the instructions
//   around them keep their positions.
// - Code offsets become places: a jump target, a global reference or a call
//   is compared as the instruction or record it points to (function and
//   instruction number, or global number), never as a number. An offset
//   that falls on a dropped instruction or a filler byte points to what
//   follows it.
//
// Anything else stays as the bytes say, so it counts when it differs. Every
// instruction keeps its own offset and the names the decompiler gives what
// it refers to, so a difference can be told in the decompiled source's terms.
//
// The walk stops where the decompiler stops: at an unknown record tag, and
// after an instruction it cannot read (which is kept, as an instruction of
// its own opcode). Nothing outside the bytes given is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format/opcodes.hpp"

namespace kovrin::check {

// Where a code offset points.
struct Place {
    // Beyond first, so that a new place (and a new instruction) is all
    // zero bytes, which is made in a few wide stores.
    enum class Kind : std::uint8_t {
        Beyond,       // past every record the walk read
        Instruction,  // `record` is a function's number, `slot` an instruction's
        Global,       // `record` is a global's number
    };
    Kind kind = Kind::Beyond;
    std::uint32_t record = 0;
    std::uint32_t slot = 0;
    // Bytes past the start of the instruction or record (0 when the offset
    // is its first byte), or past the end of the walk for Beyond.
    std::uint32_t delta = 0;

    friend bool operator==(const Place&, const Place&) = default;
};

// The texts and names of a script's instructions, each stored once in a
// few large blocks that never move. Instructions only view them: a script
// holds hundreds of thousands of instructions, and two strings of their
// own made every one of them costly to make, move and free (the walk spent
// more time on them than on reading the code).
class TextStore {
public:
    // `text` kept for as long as the store lives.
    std::string_view keep(std::string_view text);
    // A text operand's stored bytes kept with the zero bytes left out.
    std::string_view keepStored(std::span<const std::uint8_t> stored);

private:
    char* room(std::size_t size);

    static constexpr std::size_t kFirstBlock = 1 << 10;
    static constexpr std::size_t kBlock = 1 << 16;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t blockSize_ = 0;  // of the last block
    std::size_t used_ = 0;       // in the last block
};

struct Instruction {
    // The opcode, with the equal encodings folded into one of them: integer
    // literals into Int32Lit, global references into GlobalRef, returns into
    // Return, continue and break into Goto, and a 21 whose operands were
    // put target first into 56. A 21 whose operand runs were not both found
    // stays 21.
    Opcode opcode = 0;
    std::uint16_t offset = 0; // where the instruction stands
    std::int64_t number = 0;  // the numeric operand: value, index, code, key, size, raw offset
    std::string_view text;    // a text operand, zero bytes left out
    Place place;              // for jumps, global references and calls
    std::string_view name;    // what the decompiler calls the thing it refers to or declares
};

struct Global {
    bool isString = false;
    std::uint32_t size = 0;    // declared size of a str
    std::int32_t value = 0;    // initial value of an int
    std::string text;          // initial text of a str, zero bytes left out
    std::uint16_t offset = 0;
    std::string name;          // Gint1, Gstring2, ...
};

struct Function {
    std::string name;          // main, Func1, ...
    std::uint16_t offset = 0;
    // In canonical order; a run of CanonicalScript::instructions.
    std::span<const Instruction> code;
};

struct CanonicalScript {
    std::vector<Global> globals;
    std::vector<Function> functions;
    std::optional<std::uint32_t> mainIndex;  // the function at the header's main offset
    // Where the walk stopped early: an unknown record tag, or an instruction
    // the decompiler cannot read; nullopt when it read everything.
    std::optional<std::uint16_t> stoppedAt;
    // The opcode found there, and whether it began a record.
    Opcode stoppedOn = 0;
    bool stoppedBetweenRecords = false;
    // What the instructions' texts and names view, and the instructions
    // of every function, which the functions view; shared by every copy.
    std::shared_ptr<const TextStore> texts;
    std::shared_ptr<const std::vector<Instruction>> instructions;
};

// False when `file` is not a compiled script (its header is refused).
bool isCompiledScript(std::span<const std::uint8_t> file);

// Whether each instruction gets the name the decompiler gives what it
// refers to (Instruction::name). The names only go into the words of a
// difference, never into whether two instructions are the same: a caller
// that first asks only whether two scripts are the same may leave them out
// (some 7% of the walk) and walk again with them to tell a difference.
// Functions are named alike either way (a function called before its
// record is named at its first call).
enum class InstructionNames { Given, Left };

// `file` is the whole file, header included, and must be a compiled script.
CanonicalScript canonicalForm(std::span<const std::uint8_t> file,
                              InstructionNames names = InstructionNames::Given);

// True for an opcode the decompiler cannot read inside a function.
bool isUnreadable(Opcode opcode);

// Instructions whose numeric operand is an offset: they compare by place.
inline bool takesPlace(Opcode opcode) {
    return opcode == op::Jump || opcode == op::DoWhileTest || opcode == op::CondJump ||
           opcode == op::Goto || opcode == op::GlobalRef || opcode == op::CallScript;
}

// Two instructions of canonical forms are the same when their opcodes and
// texts are, and their places (for one that takes a place) or their
// numbers (for any other). Names and offsets do not count.
inline bool sameBesidesPlace(const Instruction& a, const Instruction& b) {
    if (a.opcode != b.opcode || a.text != b.text) return false;
    return takesPlace(a.opcode) || a.number == b.number;
}
inline bool same(const Instruction& a, const Instruction& b) {
    return sameBesidesPlace(a, b) && (!takesPlace(a.opcode) || a.place == b.place);
}
// Two globals are the same when their kinds, sizes and initial values are.
inline bool same(const Global& a, const Global& b) {
    return a.isString == b.isString && a.size == b.size && a.value == b.value && a.text == b.text;
}

// Whether `file` (a compiled script) compares with `expected` as its own
// canonical form would, told as the file is read: each instruction against
// its counterpart in `expected`, with no form of the file made, kept and
// compared afterwards. True when compareScripts (compare.hpp) would find
// every function and global the same and nothing more (no record more or
// fewer, main the same function), and only then; false as soon as anything
// differs. The one exception is a file that holds a 21 whose operands the
// canonical form turns round: the walk reads them in their own order, so
// such a file is never told the same (the compiler never writes a 21). A
// caller that gets false compares the two forms in full.
bool hasCanonicalForm(std::span<const std::uint8_t> file, const CanonicalScript& expected);

}  // namespace kovrin::check
