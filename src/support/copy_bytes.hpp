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

inline void copyBytes(char* to, const char* from, std::size_t n) {
    if (n > 16) {
        std::memcpy(to, from, n);
    } else if (n >= 8) {
        std::uint64_t head;
        std::uint64_t tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + n - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + n - 8, &tail, 8);
    } else if (n >= 4) {
        std::uint32_t head;
        std::uint32_t tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + n - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + n - 4, &tail, 4);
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
