// makeUninitializedArray: an owned array whose elements are left as the
// allocator hands them over, for buffers that are written before they are
// read.
//
// std::make_unique_for_overwrite does exactly this, but not every standard
// library a Kovrin build meets has it (the libc++ that comes with
// Emscripten 3.1.6, used for the web page, does not). Where the library
// announces it, it is used; elsewhere `new T[n]` gives the same
// default-initialised array. The two differ in nothing a caller can see.
#pragma once

#include <cstddef>
#include <memory>

namespace kovrin {

template <typename T>
std::unique_ptr<T[]> makeUninitializedArray(std::size_t n) {
#if defined(__cpp_lib_smart_ptr_for_overwrite)
    return std::make_unique_for_overwrite<T[]>(n);
#else
    return std::unique_ptr<T[]>(new T[n]);
#endif
}

}  // namespace kovrin
