// What every step of the body decoder works with for one function: the
// reader positioned in the function's code, the output, and the script's
// name tables for globals and functions.
#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>

#include "names/symbol_table.hpp"
#include "reader/opcode_reader.hpp"

namespace kovrin {

struct DecodeContext {
    std::string_view functionName;
    OpcodeReader& reader;
    std::ostream& out;
    SymbolTable& functionNames;
    SymbolTable& globalNames;
    std::uint16_t mainOffset;  // calls to this offset are calls of "main"
};

}  // namespace kovrin
