// copyBytes: a copy of a few bytes, inline.
//
// The decoder copies many short pieces (names, operators, indentation) whose
// lengths vary from piece to piece. A call of the library's copy costs more
// than the copy itself for those; copyBytes does up to 16 bytes with two
// overlapping moves at the place of the copy, where the processor predicts
// the length's branches for that place alone, and leaves longer copies to
// the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kovrin {

// Copies n bytes, sizeof(Word) <= n <= 2 * sizeof(Word), as a word from the
// start and a word ending at the end; both are read before either is
// written.
template <typename Word>
inline void copyOverlapping(char* to, const char* from, std::size_t n) {
    Word head;
    Word tail;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + n - sizeof tail, sizeof tail);
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + n - sizeof tail, &tail, sizeof tail);
}

inline void copyBytes(char* to, const char* from, std::size_t n) {
    if (n > 16) {
        std::memcpy(to, from, n);
    } else if (n >= 8) {
        copyOverlapping<std::uint64_t>(to, from, n);
    } else if (n >= 4) {
        copyOverlapping<std::uint32_t>(to, from, n);
    } else if (n != 0) {
        const char first = from[0];
        const char middle = from[n / 2];
        const char last = from[n - 1];
        to[0] = first;
        to[n / 2] = middle;
        to[n - 1] = last;
    }
}

}  // namespace kovrin
