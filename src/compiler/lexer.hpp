// Lexer: SALT source text as a stream of tokens.
//
// It reads the source once, front to back, and hands out one token at a
// time with a look-ahead, so that a 10 MB source costs no token array. The
// tokens scanned ahead wait in a buffer of a few hundred (a function header
// or a run of labels looks a few hundred tokens ahead; the buffer doubles
// if more is ever asked), which is scanned full in one go: a call for each
// token cost more in the call than in the scanning. When the parser has
// taken them all, the next ones are scanned from the buffer's start (the
// one taken last kept before them: its line is asked for); when it looks
// beyond the last while some are left, those are moved to the start first.
// A peek is then an index into the buffer, with no wrapping as in a ring,
// and no division and two indirections as in a std::deque, which was once
// a third of the compiler's instructions.
//
// Whitespace (CR included, so CR LF line endings read as LF), // comments
// and /* */ comments are skipped. A byte that cannot begin a
// token, an unterminated string or comment, and a zero byte are reported as
// diagnostics, once each, and come out as a Tok::Error token, so that the
// parser can recover without reporting them again. Keywords are found in any
// case, as SALT takes them. The strings' bytes above 0x7F are looked at on
// the way: UTF-8 there is counted for the compiler's warning.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "compiler/diagnostics.hpp"
#include "compiler/token.hpp"

// peek() and next() are a few instructions each and called for every
// token from everywhere in the parser: made calls in its larger functions,
// their call cost as much as they do. The web module is built for size,
// and there the copies of them in every caller cost more than the calls.
#if (defined(__GNUC__) || defined(__clang__)) && !defined(__EMSCRIPTEN__)
#define KOVRIN_LEXER_INLINE [[gnu::always_inline]] inline
#else
#define KOVRIN_LEXER_INLINE inline
#endif

namespace kovrin::compiler {

class Lexer {
public:
    Lexer(std::string_view source, Diagnostics& diagnostics);

    // The token `ahead` places after the current one (0: the current one).
    KOVRIN_LEXER_INLINE const Token& peek(std::size_t ahead = 0) {
        if (head_ + ahead >= tail_) fill(ahead);
        return tokens_[head_ + ahead];
    }
    // The current token, which is then consumed.
    KOVRIN_LEXER_INLINE Token next() {
        if (head_ == tail_) fill(0);
        return tokens_[head_++];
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
    std::uint32_t previousLine() const { return tokens_[head_ - 1].line; }
    // True when an unterminated comment ran to the end of the source: what
    // is missing at the end then is no error of its own.
    bool endCutShort() const { return endCutShort_; }

private:
    // Scans tokens into the buffer until it holds `ahead` + 1 from head_ on
    // (it holds fewer when called), and on while there is room and they
    // are common ones.
    void fill(std::size_t ahead);
    // Makes room for `ahead` + 1 tokens from the buffer's start.
    void makeRoom(std::size_t ahead);
    // The next token, written into `token` (a place in the buffer): the
    // common ones by a short path in fill(), all of them by scan().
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
    std::size_t stop_;  // where the short path ends (see lexer.cpp)
    std::size_t shortPathFailed_ = static_cast<std::size_t>(-1);  // where it last left a token to scan()
    // The tokens scanned ahead, [head_, tail_), behind the one taken last.
    std::unique_ptr<Token[]> tokens_;
    std::size_t capacity_;
    std::size_t head_ = 1;
    std::size_t tail_ = 1;
    bool endCutShort_ = false;
    std::size_t utf8Characters_ = 0;
    Token firstUtf8_;
    bool notUtf8_ = false;
};

}  // namespace kovrin::compiler
