#include "names/literal.hpp"

#include <array>
#include <charconv>

namespace kovrin {
namespace {

constexpr std::string_view kStrKeyword = "str       ";
constexpr std::string_view kIntKeyword = "int       ";

// Appends `name` left-aligned in a column of nameWidth characters; a longer
// name is written whole.
template <typename Out>
void appendNameColumn(Out& out, std::string_view name) {
    out.append(name);
    if (name.size() < static_cast<std::size_t>(nameWidth))
        out.append(static_cast<std::size_t>(nameWidth) - name.size(), ' ');
}

// Appends `value` in decimal, right-aligned in `width` columns (printf's
// "%<width>i"); a wider number is written whole.
template <typename Out>
void appendDecimal(Out& out, long value, std::size_t width) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    const auto count = static_cast<std::size_t>(result.ptr - digits);
    if (count < width) out.append(width - count, ' ');
    out.append(digits, count);
}

}  // namespace

std::string escapeLiteral(std::string_view raw) {
    std::string out;
    appendEscaped(out, raw);
    return out;
}

namespace {

// What each byte turns into in a literal: kEscaped marks the bytes written
// in caret form (or, for zero, dropped), kOperator the bytes whose text holds
// an operator character. Every caret form holds the caret, which is one.
constexpr std::uint8_t kEscaped = 1;
constexpr std::uint8_t kOperator = 2;
constexpr auto kLiteralClass = [] {
    std::array<std::uint8_t, 256> table{};
    for (int b = 1; b < 0x20; ++b) table[static_cast<std::size_t>(b)] = kEscaped | kOperator;
    table['"'] = kEscaped | kOperator;
    table['^'] = kEscaped | kOperator;
    table[0] = kEscaped;
    for (const char c : std::string_view("!%&*+-/<>=|")) {
        table[static_cast<unsigned char>(c)] |= kOperator;
    }
    return table;
}();

// Appends the caret form of the byte at `i` of `raw`, behind the bytes from
// `run` on that pass unchanged; the next run starts after it.
template <typename Out>
void appendEscape(Out& out, std::string_view raw, std::size_t i, std::size_t& run) {
    out.append(raw.data() + run, i - run);
    run = i + 1;
    const auto byte = static_cast<unsigned char>(raw[i]);
    if (byte >= 0x20) {
        out.push_back('^');
        out.push_back(static_cast<char>(byte));
    } else if (byte == 0x1E) {
        // "^^" already means a caret, so this one control character is
        // written by its decimal code.
        out.append("^030", 4);
    } else if (byte != 0) {
        // Other control characters: caret and the character 0x40 above.
        out.push_back('^');
        out.push_back(static_cast<char>(byte + 0x40));
    }
    // A zero byte cannot be part of a SALT string and is dropped.
}

template <typename Out>
bool appendEscapedTo(Out& out, std::string_view raw) {
    // The bytes are classified eight at a time, and only a group holding a
    // byte to escape is looked at byte by byte: most bytes of a literal
    // pass unchanged.
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw.data());
    const std::size_t n = raw.size();
    std::uint8_t seen = 0;
    std::size_t run = 0;  // start of the bytes that pass unchanged
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint8_t group = 0;
        for (std::size_t k = 0; k < 8; ++k) group |= kLiteralClass[bytes[i + k]];
        seen |= group;
        if ((group & kEscaped) == 0) continue;
        for (std::size_t k = 0; k < 8; ++k) {
            if ((kLiteralClass[bytes[i + k]] & kEscaped) != 0) appendEscape(out, raw, i + k, run);
        }
    }
    for (; i < n; ++i) {
        const std::uint8_t c = kLiteralClass[bytes[i]];
        seen |= c;
        if ((c & kEscaped) != 0) appendEscape(out, raw, i, run);
    }
    out.append(raw.data() + run, n - run);
    return (seen & kOperator) != 0;
}

}  // namespace

// Printable ASCII and everything from 0x7F up pass unchanged; only the quote
// and the caret itself need a caret in front.
bool appendEscaped(std::string& out, std::string_view raw) { return appendEscapedTo(out, raw); }
bool appendEscaped(TextBuffer& out, std::string_view raw) { return appendEscapedTo(out, raw); }

namespace {

// The line is assembled directly rather than through the printf family; it
// is laid out as "%sstr       %-*s[%4i] = \"%s\";\n" would lay it out.
template <typename Out>
void strDeclarationTo(Out& out, std::string_view indent, std::string_view name, int size,
                      std::string_view value) {
    out.reserve(out.size() + indent.size() + kStrKeyword.size() + name.size() + value.size() + 24);
    out.append(indent);
    out.append(kStrKeyword);
    appendNameColumn(out, name);
    out.push_back('[');
    appendDecimal(out, size, 4);
    out.append("] = \"", 5);
    out.append(value);
    out.append("\";\n", 3);
}

// Laid out as "%sint       %-*s = %li;\n" would lay it out.
template <typename Out>
void intDeclarationTo(Out& out, std::string_view indent, std::string_view name,
                      std::int32_t value) {
    out.reserve(out.size() + indent.size() + kIntKeyword.size() + name.size() + 32);
    out.append(indent);
    out.append(kIntKeyword);
    appendNameColumn(out, name);
    out.append(" = ", 3);
    appendDecimal(out, value, 0);
    out.append(";\n", 2);
}

}  // namespace

void strDeclaration(std::string& out, std::string_view indent, std::string_view name, int size,
                    std::string_view value) {
    strDeclarationTo(out, indent, name, size, value);
}
void strDeclaration(TextBuffer& out, std::string_view indent, std::string_view name, int size,
                    std::string_view value) {
    strDeclarationTo(out, indent, name, size, value);
}
void intDeclaration(std::string& out, std::string_view indent, std::string_view name,
                    std::int32_t value) {
    intDeclarationTo(out, indent, name, value);
}
void intDeclaration(TextBuffer& out, std::string_view indent, std::string_view name,
                    std::int32_t value) {
    intDeclarationTo(out, indent, name, value);
}

}  // namespace kovrin
