// The tokens of SALT source text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kovrin::compiler {

enum class Tok : std::uint8_t {
    End,      // end of the source
    Error,    // something the lexer could not read; it has reported it
    Name,     // identifier, and the fallback texts of Telix names ("PredefFunc:-1")
    Unknown,  // ??UNKNOWN_GLOBAL?? or ??UNKNOWN_LOCAL??, kovrin's text for references it could not name
    Number,   // decimal digits
    String,   // "...": the text between the quotes, escapes still in it
    // Keywords
    Int, Str, Void, If, Else, While, Do, For, Break, Continue, Return, Goto,
    // Punctuation
    LParen, RParen, LBrace, RBrace, LBracket, RBracket, Comma, Semicolon, Colon, Assign,
    // Operators; "not", "and" and "or" are read as Bang, AndAnd and OrOr
    Star, Slash, Percent, Plus, Minus, Less, Greater, LessEq, GreaterEq, EqEq, NotEq,
    Amp, Pipe, Caret, AndAnd, OrOr, Bang, PlusPlus, MinusMinus,
};
// How many kinds there are (MinusMinus is the last): tables by kind use it.
inline constexpr std::size_t kTokenKinds = static_cast<std::size_t>(Tok::MinusMinus) + 1;

struct Token {
    Tok kind = Tok::End;
    bool blankLineBefore = false;  // an empty line (or one of blanks only) stands between it and the token before
    std::uint32_t start = 0;   // byte offset in the source
    std::uint32_t length = 0;  // bytes of the token's text (a string's quotes included)
    std::uint32_t line = 1;    // 1-based
    std::uint32_t column = 1;  // 1-based, in bytes
    // A name's tag in the name table (FoldedNameMap::tagOf), where the
    // lexer had it at hand for a few instructions; 0 where it did not make
    // one, and the table works it out. Beside the two small fields above,
    // it keeps a token at 24 bytes.
    std::uint32_t nameTag = 0;
};

}  // namespace kovrin::compiler
