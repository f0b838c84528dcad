// ShortText: a growable text that holds up to kInline characters in itself.
//
// The expression stack holds one text per value, and a single call can have
// hundreds of thousands of arguments, nearly all of them short names and
// numbers. ShortText keeps such a text inside the object, with no
// allocation, like a standard string, but with its appends inline (a
// capacity check and a copy, the growth kept out of line). The object is 32
// bytes; a text is limited to 4 GB (a longer one throws std::length_error).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "support/copy_bytes.hpp"

namespace kovrin {

class ShortText {
public:
    static constexpr std::size_t kInline = 16;

    ShortText() noexcept = default;
    ~ShortText() { release(); }
    ShortText(ShortText&& other) noexcept { take(other); }
    ShortText& operator=(ShortText&& other) noexcept {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    ShortText(const ShortText&) = delete;
    ShortText& operator=(const ShortText&) = delete;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const char* data() const { return heap_ != nullptr ? heap_ : inline_; }
    char* data() { return heap_ != nullptr ? heap_ : inline_; }
    std::string_view view() const { return std::string_view(data(), size_); }
    // The bytes of storage from `at` <= capacity on, whether they hold text
    // or not: all of them may be read.
    std::size_t storageFrom(std::size_t at) const { return capacity_ - at; }

    void clear() { size_ = 0; }
    // Keeps the first `n` <= size() characters.
    void truncate(std::size_t n) { size_ = static_cast<std::uint32_t>(n); }
    void reserve(std::size_t n) {
        if (n > capacity_) grow(n - size_);
    }
    // Makes room for `n` more characters at the end and returns where they
    // go; their contents are left to the caller.
    char* extend(std::size_t n) {
        if (capacity_ - size_ < n) grow(n);
        char* at = data() + size_;
        size_ += static_cast<std::uint32_t>(n);
        return at;
    }

    void append(const char* text, std::size_t n) {
        if (capacity_ - size_ < n) return appendGrowing(text, n);
        copyBytes(data() + size_, text, n);
        size_ += static_cast<std::uint32_t>(n);
    }
    void append(std::string_view text) { append(text.data(), text.size()); }
    void push_back(char c) {
        if (size_ == capacity_) grow(1);
        data()[size_++] = c;
    }
    ShortText& operator+=(std::string_view text) {
        append(text);
        return *this;
    }
    ShortText& operator+=(char c) {
        push_back(c);
        return *this;
    }
    void assign(std::string_view text) {
        clear();
        append(text);
    }
    // Moves the text up by `n`, leaving `n` characters of unspecified
    // contents in front of it.
    void openFront(std::size_t n);

    // Exchanges texts and storage: both keep an allocation for reuse.
    void swap(ShortText& other) noexcept {
        std::swap(heap_, other.heap_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        char held[kInline];
        std::memcpy(held, inline_, kInline);
        std::memcpy(inline_, other.inline_, kInline);
        std::memcpy(other.inline_, held, kInline);
    }

private:
    // Room for at least `more` characters beyond size(); at least doubles.
    void grow(std::size_t more);
    // append() when the text does not fit; `text` may lie in this text.
    void appendGrowing(const char* text, std::size_t n);
    void release();
    void take(ShortText& other) noexcept {
        heap_ = other.heap_;
        size_ = other.size_;
        capacity_ = other.capacity_;
        // The whole inline store, whatever the size: one fixed-size copy.
        if (heap_ == nullptr) std::memcpy(inline_, other.inline_, kInline);
        other.heap_ = nullptr;
        other.size_ = 0;
        other.capacity_ = kInline;
    }

    char* heap_ = nullptr;  // the characters when they do not fit in inline_
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = kInline;
    char inline_[kInline] = {};
};

}  // namespace kovrin
