// TextBuffer: the decoder's one text type, a growable run of characters
// that holds up to kInline of them in itself.
//
// Decoding builds its output from many short pieces (names, operators,
// punctuation, indentation), and the expression stack holds one text per
// value: a single call can have hundreds of thousands of arguments, nearly
// all of them short names and numbers. A standard string would do both, but
// its appends are calls; here an append is a capacity check and a copy in
// line, with the growth kept out of line, and a text of up to 16 characters
// needs no allocation. Storage is kept by clear() and truncate() and only
// grows. The object is 32 bytes; a text is limited to 4 GB (a longer one
// throws std::length_error, a failed allocation std::bad_alloc).
//
// The padded appends copy in whole 32-byte steps, with no branching on the
// length of a short piece, from sources readable that far; they make sure
// of kPad bytes of room beyond the text first, so they suit the large texts
// of a function (its body, the printer's output), while the exact appends
// keep a short text in the object.
//
// It is not a general string: it offers what the decoder needs, and hands
// its contents out as a std::string_view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "support/copy_bytes.hpp"

namespace kovrin {

class TextBuffer {
public:
    static constexpr std::size_t kInline = 16;
    // Room the padded appends make sure of beyond the text, and their step.
    static constexpr std::size_t kPad = 32;
    // The bytes appendPadded reads for a text of `n`: `n` rounded up to
    // whole steps.
    static constexpr std::size_t paddedSize(std::size_t n) { return (n + kPad - 1) / kPad * kPad; }

    TextBuffer() noexcept : data_(inline_) {}
    ~TextBuffer() { release(); }
    TextBuffer(TextBuffer&& other) noexcept : data_(inline_) { take(other); }
    TextBuffer& operator=(TextBuffer&& other) noexcept {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const char* data() const { return data_; }
    char* data() { return data_; }
    std::string_view view() const { return std::string_view(data(), size_); }
    char back() const { return data()[size_ - 1]; }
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
        return bump(n);
    }
    // extend(), with kPad bytes of room beyond the `n` that may be written.
    char* extendPadded(std::size_t n) {
        if (capacity_ - size_ < n + kPad) grow(n + kPad);
        return bump(n);
    }

    void append(const char* text, std::size_t n) {
        if (capacity_ - size_ < n) return appendGrowing(text, n, 0);
        copyBytes(data() + size_, text, n);
        size_ += static_cast<std::uint32_t>(n);
    }
    void append(std::string_view text) { append(text.data(), text.size()); }
    void append(std::size_t n, char c) {
        if (n != 0) std::memset(extend(n), c, n);
    }
    // Appends `n` <= 16 characters from `text`, reading 16 bytes there: one
    // copy, whatever the length.
    void appendShort(const char* text, std::size_t n) {
        if (capacity_ - size_ < n + kPad) return appendGrowing(text, n, kPad);
        std::memcpy(data() + size_, text, 16);
        size_ += static_cast<std::uint32_t>(n);
    }
    // Appends `n` characters from `text`, reading paddedSize(n) bytes there.
    void appendPadded(const char* text, std::size_t n) {
        if (capacity_ - size_ < n + kPad) return appendGrowing(text, n, kPad);
        char* at = data() + size_;
        for (std::size_t i = 0; i < n; i += kPad) std::memcpy(at + i, text + i, kPad);
        size_ += static_cast<std::uint32_t>(n);
    }
    void push_back(char c) {
        if (size_ == capacity_) grow(1);
        data()[size_++] = c;
    }
    TextBuffer& operator+=(std::string_view text) {
        append(text);
        return *this;
    }
    TextBuffer& operator+=(char c) {
        push_back(c);
        return *this;
    }
    void assign(std::string_view text) {
        clear();
        append(text);
    }
    // Takes out the `n` characters from `at` on.
    void erase(std::size_t at, std::size_t n);
    // Moves the text up by `n`, leaving `n` characters of unspecified
    // contents in front of it.
    void openFront(std::size_t n);

    // Exchanges texts and storage: both keep an allocation for reuse.
    void swap(TextBuffer& other) noexcept {
        const bool mine = onHeap();
        const bool theirs = other.onHeap();
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        char held[kInline];
        std::memcpy(held, inline_, kInline);
        std::memcpy(inline_, other.inline_, kInline);
        std::memcpy(other.inline_, held, kInline);
        if (!mine) other.data_ = other.inline_;
        if (!theirs) data_ = inline_;
    }

private:
    char* bump(std::size_t n) {
        char* at = data() + size_;
        size_ += static_cast<std::uint32_t>(n);
        return at;
    }
    // Room for at least `more` characters beyond size(); at least doubles.
    void grow(std::size_t more);
    // An append that does not fit with `slack` bytes of room behind it;
    // `text` may lie in this text.
    void appendGrowing(const char* text, std::size_t n, std::size_t slack);
    void release();
    bool onHeap() const { return data_ != inline_; }
    void take(TextBuffer& other) noexcept {
        size_ = other.size_;
        capacity_ = other.capacity_;
        if (other.onHeap()) {
            data_ = other.data_;
        } else {
            // The whole inline store, whatever the size: one fixed-size copy.
            data_ = inline_;
            std::memcpy(inline_, other.inline_, kInline);
        }
        other.data_ = other.inline_;
        other.size_ = 0;
        other.capacity_ = kInline;
    }

    // The characters: inline_ while they fit there, else storage of their
    // own. Pointing at either, it spares every access a test of which.
    char* data_;
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = kInline;
    char inline_[kInline] = {};
};

}  // namespace kovrin
