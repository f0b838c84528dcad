#include "names/literal.hpp"

#include <array>
#include <charconv>

namespace kovrin {
namespace {

constexpr std::string_view kStrKeyword = "str       ";
constexpr std::string_view kIntKeyword = "int       ";

// Appends `name` left-aligned in a column of nameWidth characters; a longer
// name is written whole.
void appendNameColumn(std::string& out, std::string_view name) {
    out.append(name);
    if (name.size() < static_cast<std::size_t>(nameWidth))
        out.append(static_cast<std::size_t>(nameWidth) - name.size(), ' ');
}

// Appends `value` in decimal, right-aligned in `width` columns (printf's
// "%<width>i"); a wider number is written whole.
void appendDecimal(std::string& out, long value, std::size_t width) {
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

void appendEscaped(std::string& out, std::string_view raw) {
    // Printable ASCII and everything from 0x7F up pass unchanged; only the
    // quote and the caret itself need a caret in front.
    static constexpr auto kSpecial = [] {
        std::array<bool, 256> special{};
        for (int b = 0; b < 0x20; ++b) special[static_cast<std::size_t>(b)] = true;
        special['"'] = true;
        special['^'] = true;
        return special;
    }();
    out.reserve(out.size() + raw.size() + 8);
    std::size_t run = 0;  // start of the bytes that pass unchanged
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const auto byte = static_cast<unsigned char>(raw[i]);
        if (!kSpecial[byte]) continue;
        out.append(raw.data() + run, i - run);
        run = i + 1;
        if (byte >= 0x20) {
            out.push_back('^');
            out.push_back(static_cast<char>(byte));
        } else if (byte == 0x1E) {
            // "^^" already means a caret, so this one control character
            // is written by its decimal code.
            out.append("^030", 4);
        } else if (byte != 0) {
            // Other control characters: caret and the character 0x40 above.
            out.push_back('^');
            out.push_back(static_cast<char>(byte + 0x40));
        }
        // A zero byte cannot be part of a SALT string and is dropped.
    }
    out.append(raw.data() + run, raw.size() - run);
}

// The line is assembled directly rather than through the printf family; it
// is laid out as "%sstr       %-*s[%4i] = \"%s\";\n" would lay it out.
void strDeclaration(std::string& out, std::string_view indent, std::string_view name,
                    int size, std::string_view value) {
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
void intDeclaration(std::string& out, std::string_view indent, std::string_view name,
                    std::int32_t value) {
    out.reserve(out.size() + indent.size() + kIntKeyword.size() + name.size() + 32);
    out.append(indent);
    out.append(kIntKeyword);
    appendNameColumn(out, name);
    out.append(" = ", 3);
    appendDecimal(out, value, 0);
    out.append(";\n", 2);
}

}  // namespace kovrin
