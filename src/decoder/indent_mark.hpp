// Indentation inside a function's buffered text.
//
// A function's body is held in memory until its header can be written, and
// its lines can stand at any depth: blocks nest up to a thousand levels, and
// braces that damaged code leaves open raise the indentation for good. Two
// spaces per level in the buffer would let a small input fill memory with
// spaces, so beyond the first levels the buffered text holds a short mark
// in their place, at the start of the line: a zero byte (which no decoded
// text contains, since zero bytes of strings are dropped) and the level in
// five bytes of seven bits each, every one with its top bit set, so that no
// byte of a mark can be taken for a line feed or for the start of another
// mark. Up to kLiteralLevels the indentation is kept as the spaces
// themselves, so that the lines of ordinary code are copied out as they
// stand. Either way a line holds indentation exactly when it would hold
// spaces. The marks are turned into spaces when the function is written out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/text_buffer.hpp"

namespace kovrin {

inline constexpr char kIndentMark = '\0';
inline constexpr std::size_t kIndentMarkSize = 6;
inline constexpr int kLiteralLevels = 16;

// The indentation of `level` levels: spaces up to kLiteralLevels, a mark
// above; empty for 0.
inline std::string indentMark(int level) {
    std::string mark;
    if (level <= 0) return mark;
    if (level <= kLiteralLevels) return std::string(2 * static_cast<std::size_t>(level), ' ');
    const auto value = static_cast<std::uint32_t>(level);
    mark.push_back(kIndentMark);
    for (int shift = 0; shift < 35; shift += 7) {
        mark.push_back(static_cast<char>(0x80 | ((value >> shift) & 0x7F)));
    }
    return mark;
}

// Spaces for kLiteralLevels levels, and as many again behind them, so that
// indentation up to that depth is copied in whole steps
// (TextBuffer::appendPadded).
inline constexpr std::string_view kLevelSpaces =
    "                                                                ";
static_assert(kLevelSpaces.size() == 4 * kLiteralLevels);
static_assert(kLevelSpaces.size() >= TextBuffer::paddedSize(2 * kLiteralLevels));

// Appends the spaces of `level` levels to `out`; nothing for 0 or less.
inline void appendLevelSpaces(TextBuffer& out, int level) {
    if (level <= 0) return;
    const auto count = 2 * static_cast<std::size_t>(level);
    if (level <= kLiteralLevels) {
        out.appendPadded(kLevelSpaces.data(), count);
    } else {
        out.append(count, ' ');
    }
}

// The indentation of the statements being decoded. Its text is a view of
// static spaces up to kLiteralLevels and of its own mark above, made when the
// level changes, so that indenting a line is one copy.
class Indent {
public:
    explicit Indent(int level = 0) { set(level); }
    int level() const { return level_; }
    std::string_view text() const {
        return level_ <= kLiteralLevels ? kLevelSpaces.substr(0, 2 * static_cast<std::size_t>(level_))
                                        : std::string_view(mark_, kIndentMarkSize);
    }
    // Appends the indentation to `out`.
    void appendTo(TextBuffer& out) const {
        if (level_ <= kLiteralLevels) {
            out.appendPadded(kLevelSpaces.data(), 2 * static_cast<std::size_t>(level_));
        } else {
            out.append(mark_, kIndentMarkSize);
        }
    }
    void in() { set(level_ + 1); }
    void out() {
        if (level_ > 0) set(level_ - 1);
    }

private:
    void set(int level) {
        level_ = level;
        if (level > kLiteralLevels) indentMark(level).copy(mark_, kIndentMarkSize);
    }

    int level_ = 0;
    char mark_[kIndentMarkSize] = {};
};

// Takes a mark off the front of `text` and returns its level; 0, with
// `text` untouched, when it does not begin with one (spaces stay in it).
inline int takeIndentMark(std::string_view& text) {
    if (text.size() < kIndentMarkSize || text[0] != kIndentMark) return 0;
    std::uint32_t value = 0;
    for (std::size_t i = kIndentMarkSize - 1; i >= 1; --i) {
        value = (value << 7) | (static_cast<unsigned char>(text[i]) & 0x7F);
    }
    text.remove_prefix(kIndentMarkSize);
    return static_cast<int>(value);
}

}  // namespace kovrin
