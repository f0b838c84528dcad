#include "support/text_buffer.hpp"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace kovrin {

TextBuffer::~TextBuffer() { std::free(data_); }

void TextBuffer::grow(std::size_t more) {
    if (more > static_cast<std::size_t>(-1) / 4 - size_) throw std::bad_alloc();
    // A first allocation takes what is asked for: the expression texts of a
    // call with a hundred thousand short arguments each hold one.
    std::size_t capacity = capacity_ * 2;
    if (capacity < size_ + more + kPad) capacity = size_ + more + kPad;
    void* grown = std::realloc(data_, capacity);
    if (grown == nullptr) throw std::bad_alloc();
    data_ = static_cast<char*>(grown);
    capacity_ = capacity;
}

namespace {
// Whether `text` lies in the storage from `data` on, of `capacity` bytes.
bool within(const char* text, const char* data, std::size_t capacity) {
    const auto t = reinterpret_cast<std::uintptr_t>(text);
    const auto d = reinterpret_cast<std::uintptr_t>(data);
    return data != nullptr && t >= d && t - d < capacity;
}
}  // namespace

void TextBuffer::appendGrowing(const char* text, std::size_t n) {
    const bool own = within(text, data_, capacity_);
    const std::size_t offset = own ? static_cast<std::size_t>(text - data_) : 0;
    grow(n);
    if (own) text = data_ + offset;
    // An empty text may come without storage (a null pointer).
    if (n != 0) std::memcpy(data_ + size_, text, n);
    size_ += n;
}

void TextBuffer::erase(std::size_t at, std::size_t n) {
    std::memmove(data_ + at, data_ + at + n, size_ - at - n);
    size_ -= n;
}

}  // namespace kovrin
