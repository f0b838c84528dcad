// The 12-byte header of a compiled script (.slc).
//
//   bytes 0-1   magic       0x1D0B, with bit 7 of byte 0 ignored (0x0B or 0x8B, 0x1D)
//   bytes 2-3   signature   0x1A2B
//   bytes 4-5   not interpreted
//   bytes 6-7   codeSize    bytes of code the record walk covers
//   bytes 8-9   not interpreted
//   bytes 10-11 mainOffset  code offset of the first opcode of "main"
//
// All numbers are little-endian. Code offsets count from the first byte after
// the header: file position 12 is code offset 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kovrin {

inline constexpr std::size_t kSlcHeaderSize = 12;

struct SlcHeader {
    std::uint16_t magic = 0;
    std::uint16_t signature = 0;
    std::uint16_t codeSize = 0;
    std::uint16_t mainOffset = 0;

    // Reads the fields from the first 12 bytes; false when fewer are given.
    bool parse(std::span<const std::uint8_t> bytes);
    // The magic and signature tests; nothing else is checked.
    bool isValid() const { return magicIsValid() && signatureIsValid(); }
    bool magicIsValid() const;
    bool signatureIsValid() const;
};

}  // namespace kovrin
