// Table rows for reader tests: a code area, how many bytes to consume before
// the steps begin, and a list of steps. Each step is one call on the reader
// with the value it must deliver and the read position it must leave behind;
// codePos must then be that position modulo 65,536.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kovrin::test {

enum class Action { Opcode, Read1, Read2 };

struct Step {
    Action action;
    long expected;  // the opcode or the number read; kNoOpcode for none
    std::size_t position;
};

inline constexpr long kNoOpcode = -1;

inline Step opc(long opcode, std::size_t position) { return {Action::Opcode, opcode, position}; }
inline Step none(std::size_t position) { return {Action::Opcode, kNoOpcode, position}; }
inline Step read1(long value, std::size_t position) { return {Action::Read1, value, position}; }
inline Step read2(long value, std::size_t position) { return {Action::Read2, value, position}; }

struct ReaderCase {
    std::string name;
    std::vector<std::uint8_t> code;
    std::size_t start;  // bytes consumed with counted reads before the steps
    std::vector<Step> steps;
};

// Runs the steps of `c` on a fresh reader and reports every mismatch.
void runReaderCase(const ReaderCase& c);

}  // namespace kovrin::test
