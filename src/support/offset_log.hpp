// OffsetLog: a value noted for a code offset at every step, and looked up
// seldom.
//
// The body decoder notes the line of every instruction it decodes but looks
// one up only for the few jumps that go back to it. The notes are kept in
// the order they are made, each written once at the end of a vector. The
// decoder reads the code forwards, so the offsets come in ascending order
// (equal ones next to each other), and a lookup is a binary search. Offsets
// come round again only where 16-bit offsets wrap in a code area above
// 64 KB; once they fall, lookups go through an OffsetMap built from the
// notes instead, kept up with them as they grow.
//
// Of the notes for one offset, the last one made by replace() holds; with
// none, the first one made by note().
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "support/offset_map.hpp"

namespace kovrin {

class OffsetLog {
public:
    using Offset = std::uint16_t;

    // `value` for `k`, unless `k` has a value already.
    void note(Offset k, int value) { push(k, value, false); }
    // `value` for `k`, in place of any it has.
    void replace(Offset k, int value) { push(k, value, true); }

    std::optional<int> lookup(Offset k) const {
        if (!ascending_) return lookupIndexed(k);
        auto it = std::lower_bound(entries_.begin(), entries_.end(), k,
                                   [](const Entry& e, Offset key) { return e.offset < key; });
        if (it == entries_.end() || it->offset != k) return std::nullopt;
        int value = it->value;
        for (++it; it != entries_.end() && it->offset == k; ++it) {
            if (it->replaces) value = it->value;
        }
        return value;
    }
    bool has(Offset k) const { return lookup(k).has_value(); }

    void clear() {
        entries_.clear();
        ascending_ = true;
        last_ = 0;
        index_.empty();
        indexed_ = 0;
    }

private:
    struct Entry {
        Offset offset;
        bool replaces;
        int value;
    };

    void push(Offset k, int value, bool replaces) {
        if (k < last_) ascending_ = false;
        last_ = k;
        entries_.push_back(Entry{k, replaces, value});
    }

    std::optional<int> lookupIndexed(Offset k) const {
        for (; indexed_ < entries_.size(); ++indexed_) {
            const Entry& e = entries_[indexed_];
            if (e.replaces) {
                index_.store(e.offset, e.value);
            } else {
                index_.storeIfAbsent(e.offset, e.value);
            }
        }
        const int* value = index_.lookup(k);
        return value != nullptr ? std::optional<int>(*value) : std::nullopt;
    }

    std::vector<Entry> entries_;
    bool ascending_ = true;
    Offset last_ = 0;
    // For notes whose offsets fell somewhere: the notes up to indexed_ as
    // a map.
    mutable OffsetMap<int> index_;
    mutable std::size_t indexed_ = 0;
};

}  // namespace kovrin
