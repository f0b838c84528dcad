// OffsetBits: one bit for each 16-bit code offset.
//
// The body decoder asks at every instruction whether anything is due at the
// offset it has reached (closing braces, a label). Nearly always nothing is,
// and a bit in an 8 KB table answers that with one load that stays in the
// processor's nearest cache, where the tables that hold what is due would
// each cost a dependent load from a page of their own. A set bit only says
// "look": the tables have the last word.
//
// Setting and testing take constant time; clearing takes time in proportion
// to the bits set since the last clearing, so a table that serves many
// small functions costs nothing to clear between them.
#pragma once

#include <cstdint>
#include <vector>

namespace kovrin {

class OffsetBits {
public:
    using Offset = std::uint16_t;

    bool test(Offset k) const { return (words_[k >> 6] >> (k & 63)) & 1; }

    void set(Offset k) {
        std::uint64_t& word = words_[k >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (k & 63);
        if ((word & bit) != 0) return;
        word |= bit;
        set_.push_back(k);
    }

    void clear() {
        for (const Offset k : set_) words_[k >> 6] = 0;
        set_.clear();
    }

private:
    // Held apart from its owner: an 8 KB member would push the owner's other
    // fields apart.
    std::vector<std::uint64_t> words_ = std::vector<std::uint64_t>(1024);
    std::vector<Offset> set_;  // the offsets set since the last clear()
};

}  // namespace kovrin
