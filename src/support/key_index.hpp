// KeyIndex: a small number (an entry's place in a table) for each of some
// 16-bit keys.
//
// The symbol tables give names to code offsets and frame sizes: a few dozen
// or a few hundred of the 65,536 possible keys, spread over all of them. An
// open-addressed table with linear probing holds them in a few cache lines;
// pages over the whole range of keys had set aside and cleared a page for
// every key that fell into a new one, a few hundred kilobytes for a script
// of 64 KB. The table doubles when half full, so that probes stay short
// and always meet a free slot, and clearing it is one increment: a slot is
// taken only while it carries the current stamp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kovrin {

class KeyIndex {
public:
    using Key = std::uint16_t;

    // The number stored for `key`, or -1.
    int find(Key key) const {
        if (slots_.empty()) return -1;
        for (std::size_t i = home(key);; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (slot.stamp != stamp_) return -1;
            if (slot.key == key) return slot.value;
        }
    }

    // Stores `value` for `key`, which has none.
    void insert(Key key, int value) {
        if (2 * (size_ + 1) > slots_.size()) grow();
        place(key, value);
        ++size_;
    }

    void clear() {
        size_ = 0;
        if (++stamp_ != 0) return;
        // After four thousand million clearings the stamps come round.
        for (Slot& slot : slots_) slot.stamp = 0;
        stamp_ = 1;
    }

private:
    struct Slot {
        std::uint32_t stamp = 0;  // 0 is never current
        Key key = 0;
        int value = 0;
    };

    // Fibonacci hashing: the top bits of the key times 2^32 / phi.
    std::size_t home(Key key) const { return (std::uint32_t{key} * 2654435769u) >> shift_; }

    void place(Key key, int value) {
        std::size_t i = home(key);
        while (slots_[i].stamp == stamp_) i = (i + 1) & mask_;
        slots_[i] = Slot{stamp_, key, value};
    }

    void grow() {
        std::vector<Slot> old = std::move(slots_);
        const std::size_t capacity = old.empty() ? 16 : 2 * old.size();
        slots_.assign(capacity, Slot{});
        mask_ = capacity - 1;
        shift_ = 32;
        for (std::size_t c = capacity; c > 1; c /= 2) --shift_;
        const std::uint32_t current = stamp_;
        stamp_ = 1;
        for (const Slot& slot : old) {
            if (slot.stamp == current) place(slot.key, slot.value);
        }
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    unsigned shift_ = 32;
    std::size_t size_ = 0;
    std::uint32_t stamp_ = 1;
};

}  // namespace kovrin
