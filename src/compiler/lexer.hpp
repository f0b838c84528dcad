// Lexer: SALT source text as a stream of tokens.
//
// It reads the source once, front to back, and hands out one token at a
// time with a look-ahead of a few tokens, so that a 10 MB source costs no
// token array. The tokens looked ahead at wait in a ring whose size is a
// power of two (a function header or a run of labels looks a few hundred
// tokens ahead; the ring doubles if more is ever asked): a std::deque did
// the same with a division and two indirections for every peek, which was a
// third of the compiler's instructions. Whitespace (CR included, so CR LF line endings read as LF),
// // comments and /* */ comments are skipped. A byte that cannot begin a
// token, an unterminated string or comment, and a zero byte are reported as
// diagnostics, once each, and come out as a Tok::Error token, so that the
// parser can recover without reporting them again. Keywords are found in any
// case, as SALT takes them. The strings' bytes above 0x7F are looked at on
// the way: UTF-8 there is counted for the compiler's warning.
#pragma once

#include <cstddef>
#include <vector>
#include <string_view>

#include "compiler/diagnostics.hpp"
#include "compiler/token.hpp"

namespace kovrin::compiler {

class Lexer {
public:
    Lexer(std::string_view source, Diagnostics& diagnostics);

    // The token `ahead` places after the current one (0: the current one).
    const Token& peek(std::size_t ahead = 0) {
        if (ahead >= count_) fill(ahead);
        return ring_[(head_ + ahead) & mask_];
    }
    // The current token, which is then consumed.
    Token next() {
        if (count_ == 0) fill(0);
        const Token token = ring_[head_];
        head_ = (head_ + 1) & mask_;
        --count_;
        previousLine_ = token.line;
        return token;
    }
    std::string_view text(const Token& token) const { return source_.substr(token.start, token.length); }
    std::string_view source() const { return source_; }
    // The characters beyond ASCII written in UTF-8 in the strings read so
    // far, and where the first of them stands; and whether the strings hold
    // bytes above 0x7F that no UTF-8 text holds (code page 437 text, as
    // kovrin writes it).
    std::size_t utf8Characters() const { return utf8Characters_; }
    const Token& firstUtf8() const { return firstUtf8_; }
    bool notUtf8() const { return notUtf8_; }
    // The line of the token next() gave last (1 before the first).
    std::uint32_t previousLine() const { return previousLine_; }
    // True when an unterminated comment ran to the end of the source: what
    // is missing at the end then is no error of its own.
    bool endCutShort() const { return endCutShort_; }

private:
    // Scans tokens into the ring until it holds `ahead` + 1 (it holds
    // fewer when called).
    void fill(std::size_t ahead);
    void grow(std::size_t ahead);
    // The next token, written into `token` (a slot of the ring): the common
    // ones by scanCommon() (false for any other), all of them by scan().
    bool scanCommon(Token& token);
    void scan(Token& token);
    std::size_t highCharacter(std::size_t at);
    // Skips to the next token; true when an empty line was passed.
    bool skipSpaceAndComments();
    void report(std::uint32_t at, std::uint32_t line, std::uint32_t column, std::string message);

    std::string_view source_;
    Diagnostics& diagnostics_;
    std::size_t pos_ = 0;
    std::uint32_t line_ = 1;
    std::size_t lineStart_ = 0;
    std::vector<Token> ring_;  // the tokens looked ahead at, from head_ on
    std::size_t mask_ = 0;     // ring_.size() - 1
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    bool endCutShort_ = false;
    std::uint32_t previousLine_ = 1;
    std::size_t utf8Characters_ = 0;
    Token firstUtf8_;
    bool notUtf8_ = false;
};

}  // namespace kovrin::compiler
