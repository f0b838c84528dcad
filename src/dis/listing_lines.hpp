// The line layout of a disassembly listing.
//
// Every entry (an instruction, a global record, a run of filler bytes) is
// written in four columns:
//
//   0006  21 05 48 65 6C 6C 6F 00  str       "Hello"
//   ^     ^                        ^         ^
//   code  its bytes, 8 to a line   mnemonic  decoded operands
//   offset
//
// An entry of more than 8 bytes goes on in continuation lines, each with the
// code offset of its first byte and only bytes. A run of continuation lines
// that repeat the line before them exactly is shown as one line holding "*",
// as hexdump does; the last line of an entry is always written, so the
// entry's extent stays visible. Offsets are four upper-case hexadecimal
// digits of the 16-bit code offset. No line ends in a blank.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace kovrin::dis {

inline constexpr std::size_t kBytesPerLine = 8;
inline constexpr std::size_t kMnemonicWidth = 10;

// "%04X" of a 16-bit value.
std::string hex4(std::uint16_t value);

// The bytes as upper-case hexadecimal pairs separated by single blanks.
std::string hexBytes(std::span<const std::uint8_t> bytes);

// One entry: `bytes` start at code offset `offset`; `mnemonic` and `text`
// may be empty.
void writeEntry(std::ostream& out, std::uint16_t offset, std::span<const std::uint8_t> bytes,
                std::string_view mnemonic, std::string_view text);

// A line without bytes: the offset and a note.
void writeNote(std::ostream& out, std::uint16_t offset, std::string_view text);

}  // namespace kovrin::dis
