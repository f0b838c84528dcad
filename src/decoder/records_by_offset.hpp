// RecordsByOffset: for each code offset of the function being decoded, the
// first record made for the instruction there, and whether anything is due
// there (closing braces, a label).
//
// The body decoder notes a record behind every instruction it decodes, and
// asks at every one whether anything is due where it stands; it looks a
// record up only for the few jumps that go back (a do/while test, a
// backward goto) and for the jump check's labels. A slot for each of the
// 65,536 offsets answers both with one load at the offset's place, and
// takes a note with a store there. The obvious alternative, a log of the
// notes in the order they are made (an OffsetLog, searched when asked),
// holds only what a function needs but keeps its place, its room and the
// offset noted last in memory that every step of the decoder may change:
// on sixteen 64 KB compiler-shaped scripts it took 5.6 million of the
// decoding's 93.8 million instructions, the table 2.2 million (callgrind);
// a bit table of what is due, apart from it, took a load and a test of its
// own behind every instruction (2.1 million more).
//
// The table is held by the decoder for every function it decodes, never by
// a function's records: what a function's records need of it later (the
// records that its insertions stand in front of) goes into its insertions.
// Each slot bears the stamp of the function that wrote it, and a new
// function takes a new stamp: emptying the slots a function wrote, a
// quarter of a megabyte for every 64 KB of code, took 1.3 million
// instructions on those scripts. The table covers the offsets of the code
// being read (cover(), at every function: a table of every offset, zeroed
// by the allocator, was a half megabyte written again for each script
// where a decoder is made for every script, as kovrin-dis and kovrin-check
// make them, since the allocator hands out fresh zeroed pages only for its
// first large block; a small script needs a few kilobytes), and grows when
// a jump's target beyond them is marked or noted. The calls made behind
// every instruction (noteUnlessDue(), note(), due()) take an offset of the
// code, which the table covers, and test nothing; the others take any
// offset, and one beyond the table has nothing noted and nothing due.
//
// Of the notes for one offset, the last one made by replace() holds; with
// none, the first one made by note(). Something due stays due for the rest
// of the function: the decoder's tables of braces and labels have the last
// word on what it is.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

namespace kovrin {

class RecordsByOffset {
public:
    using Offset = std::uint16_t;
    static constexpr std::size_t kOffsets = 0x10000;

    // Room for the offsets below `count` (at most every offset).
    void cover(std::size_t count) {
        if (count > size_) [[unlikely]] grow(static_cast<Offset>(std::min(count, kOffsets) - 1));
    }
    // Empties the table for the next function.
    void startFunction() {
        stamp_ += kStampStep;
        if (stamp_ == 0) {
            std::fill_n(slots_.get(), size_, Slot{});
            stamp_ = kStampStep;
        }
    }

    // For an offset `k` of the code (see cover()):
    //
    // Whether something is due at `k`; else `value` for `k`, unless `k` has
    // a value already. True, noting nothing, where something is due.
    bool noteUnlessDue(Offset k, int value) {
        Slot& slot = slots_[k];
        if ((slot.mark ^ stamp_) >= kStampStep) [[likely]] {
            slot = Slot{stamp_ | kNoted, value};
            return false;
        }
        if ((slot.mark & kDue) != 0) return true;
        return false;  // noted before
    }
    // `value` for `k`, unless `k` has a value already.
    void note(Offset k, int value) {
        Slot& slot = slots_[k];
        const std::uint32_t mine = mineOf(slot);
        if ((mine & kNoted) == 0) slot = Slot{stamp_ | kNoted | mine, value};
    }
    // Whether something is due at `k`.
    bool due(Offset k) const { return (mineOf(slots_[k]) & kDue) != 0; }

    // For any offset:
    //
    // `value` for `k`, in place of any it has.
    void replace(Offset k, int value) {
        Slot& slot = writable(k);
        slot = Slot{stamp_ | kNoted | mineOf(slot), value};
    }
    // Something is due at `k`.
    void markDue(Offset k) {
        Slot& slot = writable(k);
        slot.mark = stamp_ | kDue | mineOf(slot);
    }

    std::optional<int> lookup(Offset k) const {
        return (mine(k) & kNoted) != 0 ? std::optional<int>(slots_[k].value) : std::nullopt;
    }
    bool has(Offset k) const { return (mine(k) & kNoted) != 0; }

    // Calls `visit(offset, value)` for every offset with a value, in
    // ascending order of offsets from `from` round to `to`.
    template <typename Visit>
    void forEachFrom(Offset from, Offset to, Visit visit) const {
        Offset k = from;
        for (std::size_t steps = 0; steps < kOffsets; ++steps, ++k) {
            if (has(k)) visit(k, slots_[k].value);
            if (k == to) break;
        }
    }

private:
    // A slot's mark: the stamp of the function that wrote it, in all but
    // the two lowest bits, which say whether it holds a value and whether
    // something is due there.
    static constexpr std::uint32_t kNoted = 1;
    static constexpr std::uint32_t kDue = 2;
    static constexpr std::uint32_t kStampStep = 4;
    struct Slot {
        std::uint32_t mark;
        int value;
    };
    // The slot's two bits where the function being decoded wrote it, else none.
    std::uint32_t mineOf(const Slot& slot) const {
        return (slot.mark ^ stamp_) < kStampStep ? slot.mark & (kNoted | kDue) : 0;
    }
    std::uint32_t mine(Offset k) const { return k < size_ ? mineOf(slots_[k]) : 0; }
    Slot& writable(Offset k) {
        if (k >= size_) [[unlikely]] grow(k);
        return slots_[k];
    }
    // Room for offset `k`: the table doubled until it holds it, the slots
    // written so far kept (out of line: a script grows it a few times).
    void grow(Offset k);
    struct Free {
        void operator()(Slot* slots) const { std::free(slots); }
    };
    using Table = std::unique_ptr<Slot[], Free>;
    static constexpr std::size_t kFirstSize = 256;
    Table slots_;
    std::size_t size_ = 0;
    std::uint32_t stamp_ = 0;
};

}  // namespace kovrin
