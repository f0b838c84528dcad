// OffsetTable: a small map from 16-bit code offsets to values, kept as a
// vector sorted by offset and searched by binary search.
//
// The body decoder keeps all of its per-function bookkeeping (pending closing
// braces, the line at which each instruction's text starts, loop bounds,
// labels) in tables of this kind. Offsets are compared as unsigned 16-bit
// numbers. Entries produced in ascending offset order, which is how the
// decoder meets most of them, are appended at the end without moving others.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace kovrin {

template <typename Value>
class OffsetTable {
public:
    using Offset = std::uint16_t;

    // Index of the first entry whose offset is not below `k`; size() when
    // every offset is below it.
    std::size_t lowerBound(Offset k) const {
        if (entries_.empty() || entries_.back().first < k) return entries_.size();
        auto it = std::lower_bound(entries_.begin(), entries_.end(), k,
                                   [](const Entry& e, Offset key) { return e.first < key; });
        return static_cast<std::size_t>(it - entries_.begin());
    }

    // Index of the entry for `k`, or -1.
    long find(Offset k) const {
        std::size_t p = lowerBound(k);
        return (p < entries_.size() && entries_[p].first == k) ? static_cast<long>(p) : -1;
    }

    bool has(Offset k) const { return find(k) >= 0; }

    // The value stored under `k`; `k` must be present.
    Value& valueOf(Offset k) { return entries_[static_cast<std::size_t>(find(k))].second; }
    const Value& valueOf(Offset k) const { return entries_[static_cast<std::size_t>(find(k))].second; }

    // Pointer to the value under `k`, or nullptr when absent.
    Value* lookup(Offset k) {
        long i = find(k);
        return i < 0 ? nullptr : &entries_[static_cast<std::size_t>(i)].second;
    }
    const Value* lookup(Offset k) const {
        long i = find(k);
        return i < 0 ? nullptr : &entries_[static_cast<std::size_t>(i)].second;
    }

    // Makes an entry for `k` holding a default value when it is absent;
    // returns the value either way.
    Value& add(Offset k) {
        std::size_t p = lowerBound(k);
        if (p < entries_.size() && entries_[p].first == k) return entries_[p].second;
        return entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(p), Entry{k, Value{}})->second;
    }

    void store(Offset k, Value v) { add(k) = std::move(v); }

    void remove(Offset k) {
        long i = find(k);
        if (i >= 0) entries_.erase(entries_.begin() + i);
    }

    void empty() { entries_.clear(); }
    bool isEmpty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }

    // Entry access by index, in offset order.
    Offset offsetAt(std::size_t i) const { return entries_[i].first; }
    const Value& valueAt(std::size_t i) const { return entries_[i].second; }

private:
    using Entry = std::pair<Offset, Value>;
    std::vector<Entry> entries_;
};

}  // namespace kovrin
