// TextBuffer: a growable run of characters for the decoder's texts.
//
// Decoding builds its output from many short pieces (names, operators,
// punctuation, indentation), each appended to a text that is reused from
// statement to statement and from function to function. TextBuffer keeps
// the appends inline: a capacity check and a copy, with the growth kept out
// of line, so that a piece whose length is known when it is compiled costs a
// few instructions. Its storage is kept by clear() and truncate() and only
// grows; a failed growth throws std::bad_alloc.
//
// Once it holds storage, a buffer always has kPad bytes of it beyond its
// size. That lets appendPadded() copy in whole 32-byte steps, with no
// branching on the length of a short piece, from sources that are readable
// that far (the indentation's padded spaces).
//
// It is not a general string: it offers what the decoder needs, and hands
// its contents out as a std::string_view.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>
#include <utility>

#include "support/copy_bytes.hpp"

namespace kovrin {

class TextBuffer {
public:
    // Bytes of storage kept beyond the size, and the step of appendPadded.
    static constexpr std::size_t kPad = 32;
    // The bytes appendPadded reads for a text of `n`: `n` rounded up to
    // whole steps.
    static constexpr std::size_t paddedSize(std::size_t n) { return (n + kPad - 1) / kPad * kPad; }

    TextBuffer() = default;
    ~TextBuffer();
    TextBuffer(TextBuffer&& other) noexcept { swap(other); }
    TextBuffer& operator=(TextBuffer&& other) noexcept {
        swap(other);
        return *this;
    }
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const char* data() const { return data_; }
    char* data() { return data_; }
    std::string_view view() const { return std::string_view(data_, size_); }
    char back() const { return data_[size_ - 1]; }

    void clear() { size_ = 0; }
    // Keeps the first `n` <= size() characters.
    void truncate(std::size_t n) { size_ = n; }
    void reserve(std::size_t n) {
        if (n > capacity_) grow(n - size_);
    }

    // Makes room for `n` more characters at the end and returns where they
    // go; their contents are left to the caller.
    char* extend(std::size_t n) {
        if (capacity_ - size_ < n + kPad) grow(n);
        char* at = data_ + size_;
        size_ += n;
        return at;
    }

    void append(const char* text, std::size_t n) {
        if (capacity_ - size_ < n + kPad) return appendGrowing(text, n);
        copyBytes(data_ + size_, text, n);
        size_ += n;
    }
    void append(std::string_view text) { append(text.data(), text.size()); }
    void append(std::size_t n, char c) {
        if (n != 0) std::memset(extend(n), c, n);
    }
    // Appends `n` <= 16 characters from `text`, reading 16 bytes there: one
    // copy, whatever the length.
    void appendShort(const char* text, std::size_t n) {
        if (capacity_ - size_ < n + kPad) return appendGrowing(text, n);
        std::memcpy(data_ + size_, text, 16);
        size_ += n;
    }
    // Appends `n` characters from `text`, reading paddedSize(n) bytes there.
    void appendPadded(const char* text, std::size_t n) {
        if (capacity_ - size_ < n + kPad) return appendGrowing(text, n);
        char* at = data_ + size_;
        for (std::size_t i = 0; i < n; i += kPad) std::memcpy(at + i, text + i, kPad);
        size_ += n;
    }

    void push_back(char c) {
        if (capacity_ - size_ <= kPad) grow(1);
        data_[size_++] = c;
    }
    TextBuffer& operator+=(std::string_view text) {
        append(text);
        return *this;
    }
    TextBuffer& operator+=(char c) {
        push_back(c);
        return *this;
    }

    // Takes out the `n` characters from `at` on.
    void erase(std::size_t at, std::size_t n);

    void swap(TextBuffer& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

private:
    // Room for at least `more` characters and the pad beyond size(); at
    // least doubles.
    void grow(std::size_t more);
    // append() when the text does not fit; `text` may lie in this buffer.
    void appendGrowing(const char* text, std::size_t n);

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace kovrin
