// OffsetBits: bits set at either end of the range and inside one word, and
// clear() taking back exactly the bits set since the last one.
#include "support/offset_bits.hpp"

#include <gtest/gtest.h>

namespace kovrin {
namespace {

TEST(OffsetBits, SetTestAndClear) {
    OffsetBits bits;
    for (const std::uint16_t k : {0, 63, 64, 0xFFFF}) bits.set(k);
    bits.set(63);  // twice
    for (unsigned k = 0; k <= 0xFFFF; ++k) {
        const bool expected = k == 0 || k == 63 || k == 64 || k == 0xFFFF;
        ASSERT_EQ(bits.test(static_cast<std::uint16_t>(k)), expected) << k;
    }
    bits.clear();
    bits.set(62);
    for (unsigned k = 0; k <= 0xFFFF; ++k) ASSERT_EQ(bits.test(static_cast<std::uint16_t>(k)), k == 62) << k;
}

}  // namespace
}  // namespace kovrin
