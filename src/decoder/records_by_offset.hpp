// RecordsByOffset: the first record made for the instruction at each code
// offset of the function being decoded.
//
// The body decoder notes one behind every instruction it decodes, and
// looks one up only for the few jumps that go back (a do/while test, a
// backward goto) and for the jump check's labels. A slot for each of the
// 65,536 offsets takes a note with a load and a store at the offset's
// place. The obvious alternative, a log of the notes in the order they are
// made (an OffsetLog, searched when asked), holds only what a function
// needs but keeps its place, its room and the offset noted last in memory
// that every step of the decoder may change: on sixteen 64 KB
// compiler-shaped scripts it took 5.6 million of the decoding's 93.8
// million instructions, the table 2.2 million (callgrind).
//
// The table is 512 KB, held by the decoder for every function it decodes,
// never by a function's records: what a function's records need of it
// later (the records that its insertions stand in front of) goes into its
// insertions. Each slot bears the stamp of the function that wrote it, and a new
// function takes a new stamp: emptying the slots a function wrote, a
// quarter of a megabyte for every 64 KB of code, took 1.3 million
// instructions on those scripts.
//
// Of the notes for one offset, the last one made by replace() holds; with
// none, the first one made by note().
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kovrin {

class RecordsByOffset {
public:
    using Offset = std::uint16_t;
    static constexpr std::size_t kOffsets = 0x10000;

    // Empties the table for the next function.
    void startFunction() {
        if (++stamp_ == 0) {
            std::fill(slots_.begin(), slots_.end(), Slot{});
            stamp_ = 1;
        }
    }

    // `value` for `k`, unless `k` has a value already.
    void note(Offset k, int value) {
        Slot& slot = slots_[k];
        if (slot.stamp != stamp_) slot = Slot{stamp_, value};
    }
    // `value` for `k`, in place of any it has.
    void replace(Offset k, int value) { slots_[k] = Slot{stamp_, value}; }

    std::optional<int> lookup(Offset k) const {
        const Slot& slot = slots_[k];
        return slot.stamp == stamp_ ? std::optional<int>(slot.value) : std::nullopt;
    }
    bool has(Offset k) const { return slots_[k].stamp == stamp_; }

    // Calls `visit(offset, value)` for every offset with a value, in
    // ascending order of offsets from `from` round to `to`.
    template <typename Visit>
    void forEachFrom(Offset from, Offset to, Visit visit) const {
        Offset k = from;
        for (std::size_t steps = 0; steps < kOffsets; ++steps, ++k) {
            if (slots_[k].stamp == stamp_) visit(k, slots_[k].value);
            if (k == to) break;
        }
    }

private:
    // A slot holds a value of the function whose stamp it bears.
    struct Slot {
        std::uint32_t stamp = 0;
        int value = 0;
    };
    std::vector<Slot> slots_ = std::vector<Slot>(kOffsets);
    std::uint32_t stamp_ = 0;
};

}  // namespace kovrin
