// Names compared without regard to case, as SALT compares them.
//
// Telix's compiler takes "Main", "MAIN" and "main" for one name, and so do
// the keywords, the built-in functions and Telix's variables; scripts of
// the time are written that way ("FlushBuf", "Main ()"). Only the ASCII
// letters fold: a name holds nothing else. The hash and the equality below
// fold as they go instead of keying the tables by a lower-case copy, which
// would cost an allocation per name looked up (a compiler looks up every
// name it reads); the hash costs one OR per eight bytes, the equality a
// comparison of the bytes as they are before any folding.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kovrin {

constexpr char foldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool equalFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldCase(a[i]) != foldCase(b[i])) return false;
    return true;
}

// `count` bytes (at most 8) from `at` as a word, the first in the lowest
// bits, on any machine: what name hashes and the lexer's word-at-a-time
// scans read.
inline std::uint64_t littleEndianWord(const char* at, std::size_t count) {
    std::uint64_t value = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&value, at, count);
    } else {
        for (std::size_t j = 0; j < count; ++j)
            value |= static_cast<std::uint64_t>(static_cast<unsigned char>(at[j])) << (8 * j);
    }
    return value;
}

// Bits 0x20 set in every byte: the letters fold to lower case, and the other
// bytes of a name (digits, '_', and the ':' and '-' of kovrin's fallback
// texts) keep a value of their own, so names equal without regard to case
// hash alike. Eight bytes at a time, mixed by multiplication. The words are
// the name's bytes in little-endian order, read as words where the machine
// is little-endian: the last one, shorter than eight bytes, as the end of
// the word before it shifted down, or as two overlapping reads of four or
// two bytes when the name is shorter than a word. Assembled a byte at a
// time they cost a shift and an OR per byte, a twentieth of the compiler's
// instructions; the values are the same either way, so that the tables'
// order, and whatever is told in it, does not depend on the machine.
struct FoldedHash {
    std::size_t operator()(std::string_view name) const {
        constexpr std::uint64_t kLower = 0x2020202020202020ull;
        constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ull;
        const std::size_t size = name.size();
        const char* const p = name.data();
        std::uint64_t h = size * kMix;
        std::size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            h = (h ^ (littleEndianWord(p + i, 8) | kLower)) * kMix;
            h ^= h >> 29;
        }
        if (const std::size_t rest = size - i; rest != 0) {
            std::uint64_t last = 0;
            if constexpr (std::endian::native == std::endian::little) {
                if (i != 0) {
                    last = littleEndianWord(p + size - 8, 8) >> (8 * (8 - rest));
                } else if (rest >= 4) {
                    last = littleEndianWord(p, 4) | littleEndianWord(p + rest - 4, 4) << (8 * (rest - 4));
                } else if (rest >= 2) {
                    last = littleEndianWord(p, 2) | littleEndianWord(p + rest - 2, 2) << (8 * (rest - 2));
                } else {
                    last = static_cast<unsigned char>(p[0]);
                }
            } else {
                last = littleEndianWord(p + i, rest);
            }
            h = (h ^ (last | kLower >> (8 * (8 - rest)))) * kMix;
            h ^= h >> 29;
        }
        return static_cast<std::size_t>(h);
    }
};

// Equal names are mostly written alike: those are compared whole first.
struct FoldedEqual {
    bool operator()(std::string_view a, std::string_view b) const { return a == b || equalFolded(a, b); }
};

}  // namespace kovrin
