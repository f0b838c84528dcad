#include "support/text_buffer.hpp"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>

namespace kovrin {

void TextBuffer::release() {
    if (onHeap()) std::free(data_);
    data_ = inline_;
}

void TextBuffer::grow(std::size_t more) {
    constexpr std::size_t kLimit = 0xFFFFFFFFu;
    if (more > kLimit - size_) throw std::length_error("text longer than 4 GB");
    std::size_t capacity = std::size_t{capacity_} * 2;
    if (capacity < size_ + more) capacity = size_ + more;
    if (capacity > kLimit) capacity = kLimit;
    char* grown = static_cast<char*>(std::malloc(capacity));
    if (grown == nullptr) throw std::bad_alloc();
    std::memcpy(grown, data_, size_);
    if (onHeap()) std::free(data_);
    data_ = grown;
    capacity_ = static_cast<std::uint32_t>(capacity);
}

void TextBuffer::appendGrowing(const char* text, std::size_t n, std::size_t slack) {
    // Growing frees the old storage, so a text taken from it is copied out
    // first.
    const auto at = reinterpret_cast<std::uintptr_t>(text);
    const auto own = reinterpret_cast<std::uintptr_t>(data());
    if (text != nullptr && at >= own && at - own < capacity_) {
        const std::string copy(text, n);
        grow(n + slack);
        std::memcpy(data() + size_, copy.data(), n);
    } else {
        grow(n + slack);
        // An empty text may come without storage (a null pointer).
        if (n != 0) std::memcpy(data() + size_, text, n);
    }
    size_ += static_cast<std::uint32_t>(n);
}

void TextBuffer::erase(std::size_t at, std::size_t n) {
    std::memmove(data() + at, data() + at + n, size_ - at - n);
    size_ -= static_cast<std::uint32_t>(n);
}

void TextBuffer::openFront(std::size_t n) {
    const std::size_t length = size_;
    extend(n);
    char* at = data();
    std::memmove(at + n, at, length);
}

}  // namespace kovrin
