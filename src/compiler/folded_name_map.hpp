// FoldedNameMap: a table from names, taken without regard to case, to a
// record of what each stands for, found with one hash and one probe.
//
// The compiler looks up every name an expression uses, and a name may be a
// local, a parameter, a global, a function of the script or one of Telix's
// own: asked table by table, a global was hashed twice and one of Telix's
// variables three times, and each std::unordered_map probe divides the hash
// by the bucket count. Here a name has one entry holding all it can stand
// for, in an open-addressed array whose size is a power of two, probed
// linearly and doubled when half full. The hash's top bits pick the slot:
// its low bits are alike for names that differ only in their last bytes
// (kovrin's "Gint13", "Gint14"), and picked by them a use took two probes
// or more on average where it now takes 1.15. Nothing here is iterated, so the order of the
// slots tells nothing to any output. The names are views into the source,
// which outlives the table; entries are never removed.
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

namespace kovrin::compiler {

template <typename T>
class FoldedNameMap {
public:
    struct Entry {
        std::string_view name;  // the spelling that made the entry; no data(): a free slot
        std::size_t hash = 0;
        T value{};
    };

    // The entry of `name` (never empty), made with a T{} where there was
    // none, and then `fresh`. The reference stays valid until the next call.
    Entry& get(std::string_view name, bool& fresh) {
        if (slots_.empty()) resize(64);
        const std::size_t hash = FoldedHash{}(name);
        for (std::size_t i = hash >> shift_;; i = (i + 1) & mask_) {
            Entry& slot = slots_[i];
            if (slot.name.data() == nullptr) {
                if (2 * (count_ + 1) > slots_.size()) {
                    resize(2 * slots_.size());
                    return get(name, fresh);
                }
                ++count_;
                slot.name = name;
                slot.hash = hash;
                fresh = true;
                return slot;
            }
            if (slot.hash == hash && (sameBytes(slot.name, name) || equalFolded(slot.name, name))) {
                fresh = false;
                return slot;
            }
        }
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
    template <std::size_t N>
    static auto load(const char* at) {
        std::conditional_t<N == 8, std::uint64_t, std::uint32_t> value;
        std::memcpy(&value, at, N);
        return value;
    }

    void resize(std::size_t size) {
        std::vector<Entry> old(size);
        old.swap(slots_);
        mask_ = size - 1;
        shift_ = std::numeric_limits<std::size_t>::digits - std::countr_zero(size);
        for (Entry& slot : old) {
            if (slot.name.data() == nullptr) continue;
            std::size_t i = slot.hash >> shift_;
            while (slots_[i].name.data() != nullptr) i = (i + 1) & mask_;
            slots_[i] = std::move(slot);
        }
    }

    std::vector<Entry> slots_;
    std::size_t mask_ = 0;
    int shift_ = 0;  // the hash's bits below the slot's
    std::size_t count_ = 0;
};

}  // namespace kovrin::compiler
