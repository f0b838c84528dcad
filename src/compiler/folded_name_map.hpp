// FoldedNameMap: a table from names, taken without regard to case, to a
// record of what each stands for, found with one hash and one probe.
//
// The compiler looks up every name an expression uses, and a name may be a
// local, a parameter, a global, a function of the script or one of Telix's
// own: asked table by table, a global was hashed twice and one of Telix's
// variables three times, and each std::unordered_map probe divides the hash
// by the bucket count. Here a name has one entry holding all it can stand
// for. The entries lie in one array in the order they were made; an
// open-addressed index of 8-byte slots (32 bits of the hash and the entry's
// place), whose size is a power of two, is probed linearly and doubled when
// half full. The slots are small so that a source of a million bytes of
// distinct names (some 140,000) costs a few megabytes more than a hash
// map's nodes, not the tens that entries in the probed array itself took.
// The hash's top bits pick the slot: its low bits are alike for names that
// differ only in their last bytes (kovrin's "Gint13", "Gint14"), and
// picked by them a use took about two probes on average where it now
// takes 1.15. Nothing here is iterated, so the order of the slots tells
// nothing to any output. The names are views into the source, which
// outlives the table; entries are never removed.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <type_traits>
#include <vector>

#include "support/ascii_case.hpp"

#if defined(__GNUC__) || defined(__clang__)
#define KOVRIN_NAME_MAP_NOINLINE [[gnu::noinline]]
#else
#define KOVRIN_NAME_MAP_NOINLINE
#endif

namespace kovrin::compiler {

template <typename T>
class FoldedNameMap {
public:
    struct Entry {
        std::string_view name;  // the spelling that made the entry
        T value{};
    };

    // The entry of `name`, made with a T{} where there was none, and then
    // `fresh`. The reference stays valid until the next call. `tag` is
    // tagOf(name) where the caller has it, or 0. Finding an entry, as
    // nearly every use of a name does, is a few instructions inline; making
    // one (and growing the slots) is out of line, which spares the common
    // way a frame and the registers it saved.
    Entry& get(std::string_view name, bool& fresh, std::uint32_t tag = 0) {
        if (tag == 0) tag = tagOf(name);
        if (!slots_.empty()) {
            for (std::size_t i = tag >> shift_;; i = (i + 1) & mask_) {
                const Slot slot = slots_[i];
                if (slot.entry == 0) break;
                if (slot.tag == tag) {
                    Entry& entry = entries_[slot.entry - 1];
                    if (sameBytes(entry.name, name) || equalFolded(entry.name, name)) {
                        fresh = false;
                        return entry;
                    }
                }
            }
        }
        fresh = true;
        return add(name, tag);
    }

    // A name's tag: 32 bits of its hash, which pick its slot and stand in
    // the slot. A name of up to sixteen bytes, as nearly all are, has the
    // tag of its folded words (tagOfWord, tagOfWords), longer ones
    // FoldedHash's top bits.
    static std::uint32_t tagOf(std::string_view name) {
        const std::size_t size = name.size();
        if (size == 0 || size > 16) return static_cast<std::uint32_t>(FoldedHash{}(name) >> (kHashBits - 32));
        if (size <= 8) return tagOfWord(foldedWord(name.data(), size));
        return tagOfWords(foldedWord(name.data(), 8), foldedWord(name.data() + size - 8, 8));
    }

    // The tag of a name of one to eight bytes from its folded word: its
    // bytes with bit 0x20 set, the first in the lowest bits, 0 above the
    // name's (so the word tells the length too). The top half of the word
    // times an odd constant: every byte reaches the top bits, which pick the
    // slot, the last bytes too ("Gint13", "Gint14"). The lexer has the word
    // at hand from its keyword lookup, and hands the tag over with the name
    // for two instructions, where hashing the name's bytes again took some
    // thirty and a branch on its length.
    static constexpr std::uint32_t tagOfWord(std::uint64_t folded) {
        return static_cast<std::uint32_t>((folded * kMultiplier) >> 32);
    }

    // The same for a name of nine to sixteen bytes ("Gstring20") from the
    // folded words of its first eight bytes and of its last eight (which
    // overlap where it is shorter than sixteen): the first word's product
    // mixed with the last one's bytes, and multiplied again.
    static constexpr std::uint32_t tagOfWords(std::uint64_t first, std::uint64_t last) {
        return static_cast<std::uint32_t>((((first * kMultiplier) ^ last) * kMultiplier) >> 32);
    }

    // Whether the two are spelt alike, as most uses of a name are: in a few
    // word compares where it is short, not a call of memcmp.
    static bool sameBytes(std::string_view a, std::string_view b) {
        const std::size_t size = a.size();
        if (size != b.size()) return false;
        const char* const p = a.data();
        const char* const q = b.data();
        if (size >= 8 && size <= 16) return load<8>(p) == load<8>(q) && load<8>(p + size - 8) == load<8>(q + size - 8);
        if (size >= 4 && size < 8) return load<4>(p) == load<4>(q) && load<4>(p + size - 4) == load<4>(q + size - 4);
        return a == b;
    }

private:
    static constexpr int kHashBits = std::numeric_limits<std::size_t>::digits;
    static constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

    // `count` bytes (1 to 8) from `at` with bit 0x20 set, the first in the
    // lowest bits.
    static std::uint64_t foldedWord(const char* at, std::size_t count) {
        return littleEndianWord(at, count) | 0x2020202020202020ull >> (8 * (8 - count));
    }
    static_assert(kHashBits >= 32);

    struct Slot {
        std::uint32_t tag = 0;    // the hash's top 32 bits
        std::uint32_t entry = 0;  // 1 + the entry's index; 0: a free slot
    };

    template <std::size_t N>
    static auto load(const char* at) {
        std::conditional_t<N == 8, std::uint64_t, std::uint32_t> value;
        std::memcpy(&value, at, N);
        return value;
    }

    // A new entry for `name`, which has none.
    KOVRIN_NAME_MAP_NOINLINE Entry& add(std::string_view name, std::uint32_t tag) {
        if (slots_.empty()) resize(64);
        if (2 * (entries_.size() + 1) > slots_.size()) resize(2 * slots_.size());
        std::size_t i = tag >> shift_;
        while (slots_[i].entry != 0) i = (i + 1) & mask_;
        entries_.push_back({name});
        slots_[i] = {tag, static_cast<std::uint32_t>(entries_.size())};
        return entries_.back();
    }

    void resize(std::size_t size) {
        std::vector<Slot> old(size);
        old.swap(slots_);
        mask_ = size - 1;
        shift_ = 32 - std::countr_zero(size);
        for (const Slot& slot : old) {
            if (slot.entry == 0) continue;
            std::size_t i = slot.tag >> shift_;
            while (slots_[i].entry != 0) i = (i + 1) & mask_;
            slots_[i] = slot;
        }
    }

    std::vector<Entry> entries_;
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    int shift_ = 0;  // the tag's bits below the slot's
};

}  // namespace kovrin::compiler
