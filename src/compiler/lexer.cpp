#include "compiler/lexer.hpp"

#include <array>
#include <cstdio>
#include <cstring>

#include "compiler/cp437.hpp"
#include "names/predefined.hpp"
#include "names/symbol_table.hpp"
#include "support/ascii_case.hpp"

// The blank skipping is inlined into the scan of each token, its only
// caller: as a call of its own, saving and restoring registers cost a sixth
// of the lexer's instructions.
#if defined(__GNUC__) || defined(__clang__)
#define KOVRIN_INLINE [[gnu::always_inline]] inline
#define KOVRIN_NOINLINE [[gnu::noinline]]
#else
#define KOVRIN_INLINE inline
#define KOVRIN_NOINLINE
#endif

namespace kovrin::compiler {

namespace {

// What each byte can be in a name, one table load where the tests of the
// ranges took six compares: 1 may begin a name, 2 may continue one.
constexpr std::array<std::uint8_t, 256> kNameBytes = [] {
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((letter ? 1 : 0) | (letter || digit ? 2 : 0));
    }
    return table;
}();

bool isNameStart(unsigned char c) { return (kNameBytes[c] & 1) != 0; }
bool isNameChar(unsigned char c) { return (kNameBytes[c] & 2) != 0; }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Keywords are words like any other name, in any case ("While", "IF").
Tok keyword(std::string_view word) {
    switch (word.size()) {
    case 2:
        if (equalFolded(word, "if")) return Tok::If;
        if (equalFolded(word, "do")) return Tok::Do;
        if (equalFolded(word, "or")) return Tok::OrOr;
        break;
    case 3:
        if (equalFolded(word, "int")) return Tok::Int;
        if (equalFolded(word, "str")) return Tok::Str;
        if (equalFolded(word, "for")) return Tok::For;
        if (equalFolded(word, "not")) return Tok::Bang;
        if (equalFolded(word, "and")) return Tok::AndAnd;
        break;
    case 4:
        if (equalFolded(word, "else")) return Tok::Else;
        if (equalFolded(word, "goto")) return Tok::Goto;
        if (equalFolded(word, "void")) return Tok::Void;
        break;
    case 5:
        if (equalFolded(word, "while")) return Tok::While;
        if (equalFolded(word, "break")) return Tok::Break;
        break;
    case 6:
        if (equalFolded(word, "return")) return Tok::Return;
        break;
    case 8:
        if (equalFolded(word, "continue")) return Tok::Continue;
        break;
    default: break;
    }
    return Tok::Name;
}

// The punctuation or operator that `c` begins, `d` being the byte after it
// (0 at the end of the source); a length of 0 where `c` begins none.
struct Punctuation {
    Tok kind;
    std::uint32_t length;
};

KOVRIN_INLINE Punctuation punctuation(unsigned char c, unsigned char d) {
    switch (c) {
    case '(': return {Tok::LParen, 1};
    case ')': return {Tok::RParen, 1};
    case '{': return {Tok::LBrace, 1};
    case '}': return {Tok::RBrace, 1};
    case '[': return {Tok::LBracket, 1};
    case ']': return {Tok::RBracket, 1};
    case ',': return {Tok::Comma, 1};
    case ';': return {Tok::Semicolon, 1};
    case ':': return {Tok::Colon, 1};
    case '*': return {Tok::Star, 1};
    case '/': return {Tok::Slash, 1};
    case '%': return {Tok::Percent, 1};
    case '^': return {Tok::Caret, 1};
    case '+': return d == '+' ? Punctuation{Tok::PlusPlus, 2} : Punctuation{Tok::Plus, 1};
    case '-': return d == '-' ? Punctuation{Tok::MinusMinus, 2} : Punctuation{Tok::Minus, 1};
    case '<': return d == '=' ? Punctuation{Tok::LessEq, 2} : Punctuation{Tok::Less, 1};
    case '>': return d == '=' ? Punctuation{Tok::GreaterEq, 2} : Punctuation{Tok::Greater, 1};
    case '=': return d == '=' ? Punctuation{Tok::EqEq, 2} : Punctuation{Tok::Assign, 1};
    case '!': return d == '=' ? Punctuation{Tok::NotEq, 2} : Punctuation{Tok::Bang, 1};
    case '&': return d == '&' ? Punctuation{Tok::AndAnd, 2} : Punctuation{Tok::Amp, 1};
    case '|': return d == '|' ? Punctuation{Tok::OrOr, 2} : Punctuation{Tok::Pipe, 1};
    default: return {Tok::Error, 0};
    }
}

}  // namespace

Lexer::Lexer(std::string_view source, Diagnostics& diagnostics)
    : source_(source), diagnostics_(diagnostics), ring_(512), mask_(511) {}


void Lexer::report(std::uint32_t, std::uint32_t line, std::uint32_t column, std::string message) {
    diagnostics_.add(line, column, std::move(message));
}

// A byte above 0x7F in a string: the start of a UTF-8 sequence (counted,
// the first one's place kept) or a byte that no UTF-8 text holds. Returns
// the bytes it covers.
std::size_t Lexer::highCharacter(std::size_t at) {
    const std::size_t length = isUtf8Sequence(source_, at);
    if (length == 0) {
        notUtf8_ = true;
        return 1;
    }
    if (utf8Characters_++ == 0) {
        firstUtf8_.line = line_;
        firstUtf8_.column = static_cast<std::uint32_t>(at - lineStart_ + 1);
    }
    return length;
}

// The position and line are kept in locals while the blanks are skipped: the
// bytes are read as char, which may alias the members, so that a loop on
// the members stores them again for every byte.
KOVRIN_INLINE bool Lexer::skipSpaceAndComments() {
    const char* const data = source_.data();
    const std::size_t n = source_.size();
    // Most tokens stand right behind the one before or one space after it,
    // as kovrin writes them ("( Lint1 + 2 )"): those take no loop.
    if (pos_ + 1 < n) {
        const auto here = static_cast<unsigned char>(data[pos_]);
        const auto next = static_cast<unsigned char>(data[pos_ + 1]);
        if (here > ' ' && here != '/') return false;
        if (here == ' ' && next > ' ' && next != '/') {
            ++pos_;
            return false;
        }
    }
    std::size_t pos = pos_;
    std::uint32_t line = line_;
    std::size_t lineStart = lineStart_;
    bool blank = false;
    int feeds = 0;  // line feeds since the last thing that was not a blank
    while (pos < n) {
        const char c = data[pos];
        if (c == ' ') {
            // Indentation comes in runs: the rest of the run in a loop of
            // its own.
            ++pos;
            while (pos < n && data[pos] == ' ') ++pos;
        } else if (c == '\n') {
            if (++feeds >= 2) blank = true;
            ++pos;
            ++line;
            lineStart = pos;
        } else if (static_cast<unsigned char>(c) > ' ' && c != '/') {
            break;  // the first byte of a token: the common way out
        } else if (c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++pos;
        } else if (c == '/' && pos + 1 < n && data[pos + 1] == '/') {
            const void* feed = std::memchr(data + pos, '\n', n - pos);
            pos = feed == nullptr ? n : static_cast<std::size_t>(static_cast<const char*>(feed) - data);
            feeds = 0;
        } else if (c == '/' && pos + 1 < n && data[pos + 1] == '*') {
            const std::uint32_t startLine = line;
            const auto column = static_cast<std::uint32_t>(pos - lineStart + 1);
            const std::size_t end = source_.find("*/", pos + 2);
            const std::size_t stop = end == std::string_view::npos ? n : end + 2;
            // The line feeds inside the comment, looked for only up to its
            // end: a search to the next line feed for each of many comments
            // on one long line would read that line again for each.
            for (std::size_t i = pos;;) {
                const void* feed = std::memchr(data + i, '\n', stop - i);
                if (feed == nullptr) break;
                i = static_cast<std::size_t>(static_cast<const char*>(feed) - data) + 1;
                ++line;
                lineStart = i;
            }
            pos = stop;
            if (end == std::string_view::npos) {
                pos_ = pos;
                line_ = line;
                lineStart_ = lineStart;
                report(0, startLine, column, "unterminated comment");
                endCutShort_ = true;
            }
            feeds = 0;
        } else {
            break;
        }
    }
    pos_ = pos;
    line_ = line;
    lineStart_ = lineStart;
    return blank;
}

KOVRIN_NOINLINE void Lexer::scan(Token& token) {
    const bool blank = skipSpaceAndComments();
    const std::size_t n = source_.size();
    const char* const data = source_.data();
    token.kind = Tok::End;
    token.start = static_cast<std::uint32_t>(pos_);
    token.length = 0;
    token.line = line_;
    token.column = static_cast<std::uint32_t>(pos_ - lineStart_ + 1);
    token.blankLineBefore = blank;
    if (pos_ >= n) return;

    const auto at = [&](std::size_t i) -> unsigned char {
        return i < n ? static_cast<unsigned char>(data[i]) : 0;
    };
    const auto finish = [&](Tok kind, std::size_t length) {
        token.kind = kind;
        token.length = static_cast<std::uint32_t>(length);
        pos_ += length;
        return;
    };
    const unsigned char c = static_cast<unsigned char>(data[pos_]);

    if (isNameStart(c)) {
        std::size_t end = pos_ + 1;
        while (end < n && isNameChar(static_cast<unsigned char>(data[end]))) ++end;
        const std::string_view word(data + pos_, end - pos_);
        // The fallback texts of Telix names are one name with a colon and a
        // number in it: "PredefInt:36", "PredefFunc:-1".
        if (at(end) == ':' && isPredefFallbackPrefix(word)) {
            std::size_t digits = end + 1;
            if (at(digits) == '-') ++digits;
            if (isDigit(at(digits))) {
                while (isDigit(at(digits))) ++digits;
                return finish(Tok::Name, digits - pos_);
            }
        }
        return finish(keyword(word), end - pos_);
    }
    if (isDigit(c)) {
        std::size_t end = pos_ + 1;
        while (end < n && isDigit(static_cast<unsigned char>(data[end]))) ++end;
        if (isNameChar(at(end))) {
            std::size_t bad = end;
            while (bad < n && isNameChar(at(bad))) ++bad;
            report(token.start, token.line, token.column, "a number must not run into a name");
            return finish(Tok::Error, bad - pos_);
        }
        return finish(Tok::Number, end - pos_);
    }
    if (c == '"') {
        // A string ends at the next double quote not escaped by a caret; it
        // cannot run past the end of its line.
        std::size_t i = pos_ + 1;
        while (i < n) {
            const char d = source_[i];
            if (d == '"') return finish(Tok::String, i + 1 - pos_);
            if (d == '\n' || (d == '\r' && at(i + 1) == '\n')) break;
            if (static_cast<unsigned char>(d) >= 0x80) {
                i += highCharacter(i);
                continue;
            }
            i += (d == '^' && i + 1 < n && source_[i + 1] != '\n') ? 2 : 1;
        }
        report(token.start, token.line, token.column, "unterminated string");
        return finish(Tok::Error, (i < n ? i : n) - pos_);
    }
    if (c == '?') {
        for (const char* text : {kUnknownGlobal, kUnknownLocal}) {
            const std::string_view t(text);
            if (source_.substr(pos_, t.size()) == t) return finish(Tok::Unknown, t.size());
        }
    }

    const unsigned char d = at(pos_ + 1);
    if (const Punctuation p = punctuation(c, d); p.length != 0) return finish(p.kind, p.length);

    // Anything else: one error for the whole run of such bytes on the line.
    char shown[64];
    if (c >= 0x21 && c < 0x7F)
        std::snprintf(shown, sizeof shown, "unexpected character '%c'", c);
    else
        std::snprintf(shown, sizeof shown, "unexpected byte 0x%02X", c);
    report(token.start, token.line, token.column, shown);
    std::size_t end = pos_ + 1;
    while (end < n) {
        const unsigned char e = at(end);
        if (e == '\n' || e == ' ' || e == '\t' || e == '\r' || isNameChar(e) || e == '"' || e == ';' ||
            e == '{' || e == '}' || e == '(' || e == ')')
            break;
        ++end;
    }
    return finish(Tok::Error, end - pos_);
}

// The ring grows in a function of its own, which the scanning loop only
// calls: inlined, its copying made every call of fill() set up a larger
// frame. The ring's size is mask_ + 1, not asked of the vector, which
// would divide by the size of a token for it.
KOVRIN_NOINLINE void Lexer::grow(std::size_t ahead) {
    std::size_t size = ring_.size();
    while (size <= ahead) size *= 2;
    std::vector<Token> grown(size);
    for (std::size_t i = 0; i < count_; ++i) grown[i] = ring_[(head_ + i) & mask_];
    ring_ = std::move(grown);
    mask_ = size - 1;
    head_ = 0;
}

// The common token made without the general scan: a name that is no
// fallback text, a keyword, a number or punctuation, after nothing but
// spaces and at most one line feed, which is how kovrin writes most of them
// ("( Lint1 + 2 )", and the first token of a line behind its indentation).
// Anything else (an empty line, a tab or CR, a comment, a string, an error,
// the end of the source) is left to scan(), from where this started:
// nothing has been changed then. A call of scan() for every token cost some
// thirty instructions of its own, saving and restoring the registers and the
// frame that its rare ways (comments, strings, errors) need.
KOVRIN_INLINE bool Lexer::scanCommon(Token& token) {
    const char* const data = source_.data();
    const std::size_t n = source_.size();
    std::size_t pos = pos_;
    std::uint32_t line = line_;
    std::size_t lineStart = lineStart_;
    while (pos < n && data[pos] == ' ') ++pos;
    if (pos < n && data[pos] == '\n') {
        ++pos;
        ++line;
        lineStart = pos;
        while (pos < n && data[pos] == ' ') ++pos;
    }
    if (pos >= n) return false;
    const auto c = static_cast<unsigned char>(data[pos]);
    if (c <= ' ' || c == '/') return false;
    std::size_t end = pos + 1;
    Tok kind = Tok::Name;
    if (isNameStart(c)) {
        while (end < n && isNameChar(static_cast<unsigned char>(data[end]))) ++end;
        if (end < n && data[end] == ':') return false;  // perhaps "PredefInt:36"
        kind = keyword(std::string_view(data + pos, end - pos));
    } else if (isDigit(c)) {
        while (end < n && isDigit(static_cast<unsigned char>(data[end]))) ++end;
        if (end < n && isNameChar(static_cast<unsigned char>(data[end]))) return false;
        kind = Tok::Number;
    } else {
        const Punctuation p = punctuation(c, pos + 1 < n ? static_cast<unsigned char>(data[pos + 1]) : 0);
        if (p.length == 0) return false;
        kind = p.kind;
        end = pos + p.length;
    }
    token.kind = kind;
    token.start = static_cast<std::uint32_t>(pos);
    token.length = static_cast<std::uint32_t>(end - pos);
    token.line = line;
    token.column = static_cast<std::uint32_t>(pos - lineStart + 1);
    token.blankLineBefore = false;
    pos_ = end;
    line_ = line;
    lineStart_ = lineStart;
    return true;
}

void Lexer::fill(std::size_t ahead) {
    if (ahead > mask_) grow(ahead);
    do {
        Token& token = ring_[(head_ + count_) & mask_];
        if (!scanCommon(token)) scan(token);
        ++count_;
    } while (count_ <= ahead);
}

}  // namespace kovrin::compiler
