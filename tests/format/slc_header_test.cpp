// The 12-byte header of a compiled script: the magic (bit 7 of byte 0
// ignored) and the signature are the only tests; the size fields are taken
// as they stand.
#include "format/slc_header.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace kovrin {
namespace {

std::vector<std::uint8_t> header(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    return {b0, b1, b2, b3, 0xAA, 0xBB, 0x34, 0x12, 0xCC, 0xDD, 0xFF, 0xFE};
}

TEST(SlcHeader, Validity) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool parsed;
        bool valid;
    };
    std::vector<std::uint8_t> longer = header(0x0B, 0x1D, 0x2B, 0x1A);
    longer.push_back(0x00);
    std::vector<std::uint8_t> shorter = header(0x0B, 0x1D, 0x2B, 0x1A);
    shorter.pop_back();
    const Case cases[] = {
        {"plain magic", header(0x0B, 0x1D, 0x2B, 0x1A), true, true},
        {"bit 7 of byte 0 set", header(0x8B, 0x1D, 0x2B, 0x1A), true, true},
        {"code area behind the header", longer, true, true},
        {"byte 0 changed in bit 0", header(0x0A, 0x1D, 0x2B, 0x1A), true, false},
        {"byte 0 changed in bit 6", header(0x4B, 0x1D, 0x2B, 0x1A), true, false},
        {"byte 1 with bit 7 set", header(0x0B, 0x9D, 0x2B, 0x1A), true, false},
        {"byte 2 changed", header(0x0B, 0x1D, 0x2A, 0x1A), true, false},
        {"byte 2 with bit 7 set", header(0x0B, 0x1D, 0xAB, 0x1A), true, false},
        {"byte 3 changed", header(0x0B, 0x1D, 0x2B, 0x1B), true, false},
        {"magic and signature swapped", header(0x2B, 0x1A, 0x0B, 0x1D), true, false},
        {"11 bytes", shorter, false, false},
        {"no bytes", {}, false, false},
    };
    for (const Case& c : cases) {
        SlcHeader h;
        EXPECT_EQ(h.parse(c.bytes), c.parsed) << c.name;
        EXPECT_EQ(c.parsed && h.isValid(), c.valid) << c.name;
        if (c.parsed) {
            EXPECT_EQ(h.codeSize, 0x1234) << c.name;
            EXPECT_EQ(h.mainOffset, 0xFEFF) << c.name;
        }
    }
}

TEST(SlcHeader, DefaultIsNotValid) { EXPECT_FALSE(SlcHeader{}.isValid()); }

}  // namespace
}  // namespace kovrin
