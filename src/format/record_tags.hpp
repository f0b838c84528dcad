// Record tags of the code area.
//
// The code area is a plain run of records without an index. The first opcode
// of a record says what it is: 0 is a filler byte, 24 and 25 a string global
// (1- or 2-byte size), 26 an integer global, and any member of the
// function-start set (opcodes.hpp) the first instruction of a function
// body. Every other opcode cannot begin a record.
#pragma once

#include "format/opcodes.hpp"

namespace kovrin {

enum class RecordKind : std::uint8_t {
    Filler,    // 0: a byte between records
    Global,    // 24, 25, 26: a global declaration
    Function,  // the first instruction of a function
    None,      // no record begins with this opcode
};

constexpr RecordKind recordKind(Opcode opcode) {
    if (opcode == op::StatementStart) return RecordKind::Filler;
    if (inSet(opcode, kGlobalRecord)) return RecordKind::Global;
    if (inSet(opcode, kFunctionStart)) return RecordKind::Function;
    return RecordKind::None;
}

}  // namespace kovrin
