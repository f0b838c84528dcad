#include "decoder/records_by_offset.hpp"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace kovrin {

void RecordsByOffset::grow(Offset k) {
    std::size_t size = std::max(size_, kFirstSize);
    while (size <= k) size *= 2;
    // Zeroed by the allocator, which maps fresh pages for a large block
    // where it can, so that the slots a script never reaches are never
    // written.
    void* room = std::calloc(size, sizeof(Slot));
    if (room == nullptr) throw std::bad_alloc();
    Table slots(static_cast<Slot*>(room));
    std::copy_n(slots_.get(), size_, slots.get());
    slots_ = std::move(slots);
    size_ = size;
}

}  // namespace kovrin
