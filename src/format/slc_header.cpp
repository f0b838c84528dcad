#include "format/slc_header.hpp"

namespace kovrin {

namespace {
std::uint16_t word(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
}  // namespace

bool SlcHeader::parse(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kSlcHeaderSize) return false;
    magic = word(bytes, 0);
    signature = word(bytes, 2);
    codeSize = word(bytes, 6);
    mainOffset = word(bytes, 10);
    return true;
}

bool SlcHeader::magicIsValid() const { return (magic & 0xFF7F) == 0x1D0B; }

bool SlcHeader::signatureIsValid() const { return signature == 0x1A2B; }

}  // namespace kovrin
