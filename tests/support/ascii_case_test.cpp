// FoldedHash against its definition, a byte at a time: the words it reads
// at once (whole, shifted down from the word before, or two overlapping
// reads) must give the values the definition gives for every length a word
// can end at, wherever the name stands in memory; the tables' order, and the
// order of what the compiler tells from them, rests on those values. And
// names that differ only in case hash and compare alike.
#include "support/ascii_case.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace kovrin {
namespace {

std::uint64_t modelHash(std::string_view name) {
    constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = name.size() * kMix;
    for (std::size_t i = 0; i < name.size(); i += 8) {
        std::uint64_t word = 0;
        for (std::size_t j = 0; j < 8 && i + j < name.size(); ++j)
            word |= static_cast<std::uint64_t>(static_cast<unsigned char>(name[i + j]) | 0x20u) << (8 * j);
        h = (h ^ word) * kMix;
        h ^= h >> 29;
    }
    return h;
}

TEST(FoldedHash, IsItsDefinitionForEveryLengthAndPlace) {
    // Bytes of every kind a name holds, and some it does not (above 0x7F,
    // control bytes), so that every bit of every word counts.
    std::string pool;
    for (int i = 0; i < 96; ++i) pool += static_cast<char>("aZ_09:-\x01\xFF\x80mQ"[i % 13] + (i / 13) % 3);
    const FoldedHash hash;
    for (std::size_t length = 0; length <= 40; ++length)
        for (std::size_t at = 0; at < 9; ++at) {
            const std::string_view name(pool.data() + at, length);
            EXPECT_EQ(hash(name), static_cast<std::size_t>(modelHash(name))) << length << " at " << at;
        }
}

TEST(FoldedHash, NamesDifferingOnlyInCaseAreOne) {
    const FoldedHash hash;
    const FoldedEqual equal;
    const std::string lower = "predefint:36_abcdefghijklmnopqrstuvwxyz";
    for (std::size_t length = 0; length <= lower.size(); ++length) {
        std::string upper = lower.substr(0, length);
        for (std::size_t i = 0; i < upper.size(); i += 2)
            if (upper[i] >= 'a' && upper[i] <= 'z') upper[i] = static_cast<char>(upper[i] - 'a' + 'A');
        const std::string_view a(lower.data(), length);
        EXPECT_EQ(hash(a), hash(upper)) << upper;
        EXPECT_TRUE(equal(a, upper)) << upper;
        if (length > 0) {
            EXPECT_NE(hash(a), hash(lower.substr(0, length - 1))) << upper;
        }
    }
}

}  // namespace
}  // namespace kovrin
