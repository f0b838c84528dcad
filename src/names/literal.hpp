// String escapes and declaration lines.
//
// SALT string literals have no backslash escapes: a control character is
// written as a caret and the character 0x40 above it ("^M" for a carriage
// return), a double quote and a caret are written behind a caret, and 0x1E,
// whose caret form would read as an escaped caret, is written "^030". Bytes
// from 0x7F up pass through unchanged.
//
// Declaration lines put the name in a column of `nameWidth` characters:
//   str       Gstring1   [  80] = "Hello";
//   int       Lint1       = -5;
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/text_buffer.hpp"

namespace kovrin {

inline constexpr int nameWidth = 11;

// The escaped form of `raw`, without surrounding quotes. `raw` holds no zero
// byte (zero bytes of stored strings are dropped when they are read).
std::string escapeLiteral(std::string_view raw);
// The escaped form of `raw` appended to `out`; zero bytes in `raw` are
// dropped, as they are when strings are read.
void appendEscaped(TextBuffer& out, std::string_view raw);

// The reverse of the escapes, for reading a literal back: appends to `raw`
// the bytes that the text between a literal's quotes stands for. Besides the
// forms escapeLiteral writes, a caret may be followed by a lower-case letter
// (the same control character as the upper-case one) or by any three decimal
// digits up to 255. Any other byte stands for itself. On a caret that starts
// no escape, or an escape for the zero byte (which no stored string can
// hold), the answer says where the escape begins and what is wrong with it.
struct EscapeError {
    std::size_t at;       // offset in `escaped` of the caret
    const char* message;  // what is wrong, in lower case
};
std::optional<EscapeError> unescapeLiteral(std::string_view escaped, std::string& raw);

// Appends "str       <name padded to nameWidth>[<size in 4>] = "<value>";".
// `value` is already escaped.
void strDeclaration(TextBuffer& out, std::string_view name, int size, std::string_view value);

// Appends "int       <name padded to nameWidth> = <value>;".
void intDeclaration(TextBuffer& out, std::string_view name, std::int32_t value);

}  // namespace kovrin
