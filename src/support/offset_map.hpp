// OffsetMap: one value per 16-bit code offset, found, stored and removed in
// constant time whatever the order in which offsets arrive.
//
// The body decoder's per-instruction bookkeeping (the line of every
// instruction, pending closing braces, labels) meets offsets in file order
// for well-formed code, but damaged or hostile code jumps anywhere, and in a
// code area above 64 KB the 16-bit offsets wrap and come round again. A
// sorted vector would then move its tail on every store; this map indexes
// the offset directly instead. The 65,536 slots are kept in 256 pages of 256
// that are allocated when first written, and emptying the map clears only
// the pages written since the last emptying, so a map that serves many small
// functions costs in proportion to what they stored.
//
// It offers what the decoder asks of its tables: has, lookup, add (the value
// under an offset, made default when absent), store, storeIfAbsent, remove
// and empty. It has no order of iteration.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace kovrin {

template <typename Value>
class OffsetMap {
public:
    using Offset = std::uint16_t;

    bool has(Offset k) const {
        const Page* page = pages_[k >> 8].get();
        return page != nullptr && page->present[k & 0xFF];
    }

    // Pointer to the value under `k`, or nullptr when absent.
    Value* lookup(Offset k) {
        Page* page = pages_[k >> 8].get();
        return page != nullptr && page->present[k & 0xFF] ? &page->values[k & 0xFF] : nullptr;
    }
    const Value* lookup(Offset k) const {
        const Page* page = pages_[k >> 8].get();
        return page != nullptr && page->present[k & 0xFF] ? &page->values[k & 0xFF] : nullptr;
    }

    // Makes an entry for `k` holding a default value when it is absent;
    // returns the value either way.
    Value& add(Offset k) {
        std::unique_ptr<Page>& page = pages_[k >> 8];
        if (!page) page = std::make_unique<Page>();
        if (!page->inUse) {
            page->inUse = true;
            usedPages_.push_back(static_cast<std::uint8_t>(k >> 8));
        }
        Value& value = page->values[k & 0xFF];
        if (!page->present[k & 0xFF]) {
            page->present[k & 0xFF] = true;
            value = Value{};
            ++size_;
        }
        return value;
    }

    void store(Offset k, Value v) { add(k) = std::move(v); }

    // Stores `v` under `k` only when `k` is absent.
    void storeIfAbsent(Offset k, Value v) {
        const std::size_t before = size_;
        Value& value = add(k);
        if (size_ != before) value = std::move(v);
    }

    void remove(Offset k) {
        Page* page = pages_[k >> 8].get();
        if (page == nullptr || !page->present[k & 0xFF]) return;
        page->present[k & 0xFF] = false;
        --size_;
    }

    // Values of removed entries stay in their slots until the slot is used
    // again; only the presence bits are cleared.
    void empty() {
        for (const std::uint8_t p : usedPages_) {
            pages_[p]->present.reset();
            pages_[p]->inUse = false;
        }
        usedPages_.clear();
        size_ = 0;
    }

    bool isEmpty() const { return size_ == 0; }
    std::size_t size() const { return size_; }

private:
    struct Page {
        std::array<Value, 256> values{};
        std::bitset<256> present;
        bool inUse = false;  // listed in usedPages_
    };
    std::array<std::unique_ptr<Page>, 256> pages_;
    std::vector<std::uint8_t> usedPages_;  // pages written since the last empty()
    std::size_t size_ = 0;
};

}  // namespace kovrin
