// Record tags of the code area.
//
// The code area is a plain run of records without an index. The first opcode
// of a record says what it is: 0 is a filler byte, 24 and 25 a string global
// (1- or 2-byte size), 26 an integer global, and any member of the
// function-start set the first instruction of a function body. Every other
// opcode cannot begin a record.
#pragma once

#include <span>

#include "reader/opcodes.hpp"

namespace kovrin {

struct RecordTag {
    Opcode opcode;
    int flag;  // 1 for the global records, 0 for the function-start set
};

// The 48 record tags: 24, 25, 26 and the 45 opcodes that may begin a
// function (1 to 23, 27 to 33, 35 to 37, 40 to 46, 48, 49, 256, 257, 258).
std::span<const RecordTag> recordTagTable();

// The flag of `opcode` in the table; `fallback` for 0 and for opcodes that
// are not in it.
int tagFlag(Opcode opcode, int fallback);

}  // namespace kovrin
