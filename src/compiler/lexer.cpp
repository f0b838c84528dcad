#include "compiler/lexer.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>

#include "compiler/cp437.hpp"
#include "compiler/folded_name_map.hpp"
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

// GCC packs a token's four numbers into one vector store, which takes
// eight instructions to put together where four plain stores do.
#if defined(__GNUC__) && !defined(__clang__)
#define KOVRIN_NO_SLP [[gnu::optimize("no-tree-slp-vectorize")]]
#else
#define KOVRIN_NO_SLP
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

constexpr bool isNameStart(unsigned char c) { return (kNameBytes[c] & 1) != 0; }
constexpr bool isNameChar(unsigned char c) { return (kNameBytes[c] & 2) != 0; }
constexpr bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Keywords are words like any other name, in any case ("While", "IF"). A
// name of up to eight bytes is read as one word, its bytes in little-endian
// order with bit 0x20 set in each (the letters folded to lower case; digits
// keep their value and '_' becomes 0x7F, which no keyword holds), and the
// word picks its one candidate keyword by a multiplication: the fifteen
// keywords land in sixteen slots without two sharing one (the table below
// is built at compile time and refuses a collision), so a name costs one
// multiplication and one comparison of words, where comparing it with each
// keyword of its length took a loop of folded bytes and a call.
constexpr std::uint64_t kKeywordMultiplier = 0xbdddb50259790a07ull;

struct KeywordSlot {
    std::uint64_t word = 0;  // 0: no keyword (no name folds to 0)
    Tok kind = Tok::Name;
};

constexpr std::uint64_t foldedWord(std::string_view word) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < word.size(); ++i)
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(word[i]) | 0x20) << (8 * i);
    return value;
}

constexpr std::size_t keywordSlot(std::uint64_t folded) {
    return static_cast<std::size_t>((folded * kKeywordMultiplier) >> 60);
}

constexpr std::array<KeywordSlot, 16> kKeywords = [] {
    struct Entry {
        std::string_view text;
        Tok kind;
    };
    constexpr Entry entries[] = {
        {"if", Tok::If},         {"do", Tok::Do},          {"or", Tok::OrOr},      {"int", Tok::Int},
        {"str", Tok::Str},       {"for", Tok::For},        {"not", Tok::Bang},     {"and", Tok::AndAnd},
        {"else", Tok::Else},     {"goto", Tok::Goto},      {"void", Tok::Void},    {"while", Tok::While},
        {"break", Tok::Break},   {"return", Tok::Return},  {"continue", Tok::Continue},
    };
    std::array<KeywordSlot, 16> table{};
    for (const Entry& entry : entries) {
        KeywordSlot& slot = table[keywordSlot(foldedWord(entry.text))];
        if (slot.word != 0) throw "two keywords share a slot: choose another multiplier";
        slot = {foldedWord(entry.text), entry.kind};
    }
    return table;
}();

// The keyword whose folded word `folded` is, or Tok::Name.
KOVRIN_INLINE Tok keywordOfWord(std::uint64_t folded) {
    const KeywordSlot& slot = kKeywords[keywordSlot(folded)];
    return slot.word == folded ? slot.kind : Tok::Name;
}

Tok keyword(std::string_view word) {
    return word.size() <= 8 ? keywordOfWord(foldedWord(word)) : Tok::Name;
}

// The bits of a word's first `length` bytes (at most 8), by length.
constexpr std::array<std::uint64_t, 9> kLowBytes = [] {
    std::array<std::uint64_t, 9> table{};
    for (std::size_t length = 1; length <= 8; ++length) table[length] = ~std::uint64_t{0} >> (64 - 8 * length);
    return table;
}();

// The eight bytes at `at` as a word, the first in the lowest bits.
KOVRIN_INLINE std::uint64_t littleWord(const char* at) { return littleEndianWord(at, 8); }

// The punctuation or operator that `c` begins, `d` being the byte after it
// (0 at the end of the source); a length of 0 where `c` begins none.
struct Punctuation {
    Tok kind;
    std::uint32_t length;
};

constexpr Punctuation punctuation(unsigned char c, unsigned char d) {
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

// How each byte can begin a token on the short path (scanRun below): other
// bytes (control bytes, bytes above 0x7F) go to the general scan, and so do
// a '/' that begins a comment and a '?' that begins no text of kovrin's.
// For punctuation, the token it makes alone and, where a second byte makes
// another ("+" "++", "<" "<="), that byte, that token and the one more byte
// it takes (`extra` 0 and `two` the same as `one` where there is none, so
// that a byte equal to `second` changes nothing). Eight bytes an entry, so
// that a byte's entry is one shift away.
enum class Lead : std::uint8_t { Other, Name, Digit, Punctuation, Quote, Slash, Question };

struct alignas(8) LeadByte {
    Lead lead = Lead::Other;
    Tok one = Tok::Error;
    Tok two = Tok::Error;
    std::uint8_t second = 0;
    std::uint8_t extra = 0;
};

constexpr std::array<LeadByte, 256> kLeadBytes = [] {
    std::array<LeadByte, 256> table{};
    for (int c = 0; c < 256; ++c) {
        LeadByte& entry = table[static_cast<std::size_t>(c)];
        if (isNameStart(static_cast<unsigned char>(c))) entry.lead = Lead::Name;
        if (isDigit(static_cast<unsigned char>(c))) entry.lead = Lead::Digit;
        if (c == '"') entry.lead = Lead::Quote;
        if (c == '/') entry.lead = Lead::Slash;  // or a comment
        if (c == '?') entry.lead = Lead::Question;  // perhaps "??UNKNOWN_GLOBAL??"
        if (c == '/' || c == 0) continue;  // 0 is the d of no second byte below
        const Punctuation alone = punctuation(static_cast<unsigned char>(c), 0);
        if (alone.length == 0) continue;
        entry = {Lead::Punctuation, alone.kind, alone.kind, 0, 0};
        for (int d = 1; d < 256; ++d) {
            const Punctuation pair = punctuation(static_cast<unsigned char>(c), static_cast<unsigned char>(d));
            if (pair.length == 2) entry = {Lead::Punctuation, alone.kind, pair.kind, static_cast<std::uint8_t>(d), 1};
        }
    }
    return table;
}();
static_assert(sizeof(LeadByte) == 8);

// The bytes a string holds that need no second look: anything but the
// closing quote, the caret of an escape, the end of a line (LF, or CR before
// it) and the bytes above 0x7F, whose UTF-8 is counted.
constexpr std::array<bool, 256> kPlainStringBytes = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x80; ++c) table[static_cast<std::size_t>(c)] = c != '"' && c != '^' && c != '\n' && c != '\r';
    return table;
}();

// The blanks other than the line feed, which the short path skips as the
// general scan does.
constexpr bool isBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Where the short path stops: before the byte before the last byte of
// `source` that ends a run of blanks, of line feeds and of a name's bytes,
// and eight bytes before the end at the latest; 0 where no such byte is. A
// token that begins before it then ends at that last byte at the latest
// (two bytes of punctuation included), so that the next token's loops need
// no test of the source's end, and a name's first eight bytes can be read
// as one word.
std::size_t shortPathEnd(std::string_view source) {
    const std::size_t limit = source.size() >= 8 ? source.size() - 8 : 0;
    for (std::size_t i = source.size(); i-- > 0;) {
        const auto c = static_cast<unsigned char>(source[i]);
        if (!isBlank(c) && c != '\n' && !isNameChar(c)) return i == 0 ? 0 : (i - 1 < limit ? i - 1 : limit);
    }
    return 0;
}

}  // namespace

Lexer::Lexer(std::string_view source, Diagnostics& diagnostics)
    : source_(source), diagnostics_(diagnostics), stop_(shortPathEnd(source)),
      tokens_(std::make_unique<Token[]>(512)), capacity_(512) {
    tokens_[0].line = 1;  // before the first token
}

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
    token.nameTag = 0;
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
            // A run of the bytes that need no second look, in a loop of its own.
            while (kPlainStringBytes[static_cast<unsigned char>(data[i])] && ++i < n) {
            }
            if (i >= n) break;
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

// The tokens not yet taken, and the one taken last, are moved to the
// buffer's start, and the buffer doubles while it is not twice as long as
// asked: after a move, half of it at least is free, so that each token is
// moved at most about once. A function of its own, which fill() only calls:
// inlined, its copying made every call of fill() set up a larger frame.
KOVRIN_NOINLINE void Lexer::makeRoom(std::size_t ahead) {
    const std::size_t count = tail_ - head_;
    std::size_t capacity = capacity_;
    while (capacity < 2 * (ahead + 2)) capacity *= 2;
    if (capacity != capacity_) {
        auto grown = std::make_unique<Token[]>(capacity);
        std::copy(tokens_.get() + head_ - 1, tokens_.get() + tail_, grown.get());
        tokens_ = std::move(grown);
        capacity_ = capacity;
    } else {
        std::copy(tokens_.get() + head_ - 1, tokens_.get() + tail_, tokens_.get());
    }
    head_ = 1;
    tail_ = count + 1;
}

namespace {

// The common token made without the general scan: a name that is no
// fallback text, a keyword, a number, punctuation or a string of plain
// bytes, after nothing but spaces and line feeds, which is how kovrin writes
// nearly all of them ("( Lint1 + 2 )", the first token of a line behind its
// indentation, a statement after an empty line), and after tabs and the CR
// of CR LF. Anything else (a comment, a string with an escape at the end of
// its line or a byte above 0x7F, an error, a fallback text, the end of the
// source) is left
// to scan(), from where this started: nothing has been changed then, and
// this reports nothing. `stop` is the lexer's stop_: `at` is before it, or
// behind a token that began before it, and the loops then end before the
// end of the source without a test of it. The place is passed in and out
// by reference to locals of the caller, which keeps them in registers (as
// members they would be stored back for every token: the token's bytes
// might alias them).
KOVRIN_INLINE bool scanRun(const char* data, const char* stop, Token& token, const char*& at,
                           std::uint32_t& atLine, const char*& atLineStart) {
    const char* p = at;
    std::uint32_t line = atLine;
    const char* lineStart = atLineStart;
    bool blank = false;
    while (*p == ' ') ++p;
    if (static_cast<unsigned char>(*p) < ' ') {
        // Line feeds and the other blanks: tabs, CR (of CR LF line ends),
        // form feeds and vertical tabs.
        for (;;) {
            const auto c = static_cast<unsigned char>(*p);
            if (c == '\n') {
                ++line;
                lineStart = ++p;
                // The indentation, eight bytes at a time where eight are
                // left before the stop (a line's is some four spaces;
                // between tokens there is mostly one, which the loop above
                // takes).
                for (;;) {
                    if (p >= stop) {
                        while (*p == ' ') ++p;
                        break;
                    }
                    const std::uint64_t other = littleWord(p) ^ 0x2020202020202020ull;
                    if (other != 0) {
                        p += std::countr_zero(other) >> 3;
                        break;
                    }
                    p += 8;
                }
            } else if (isBlank(c)) {
                ++p;
            } else {
                break;
            }
        }
        blank = line - atLine >= 2;
    }
    if (p >= stop) return false;
    const LeadByte& lead = kLeadBytes[static_cast<unsigned char>(*p)];
    const char* end = p + 1;
    Tok kind = Tok::Name;
    std::uint32_t nameTag = 0;
    if (lead.lead == Lead::Punctuation) {
        kind = lead.one;
        if (static_cast<unsigned char>(*end) == lead.second) {
            kind = lead.two;
            end += lead.extra;
        }
    } else if (lead.lead == Lead::Name) {
        while (isNameChar(static_cast<unsigned char>(*end))) ++end;
        // "PredefInt:36" is one name, which the general scan reads.
        if (*end == ':' && isPredefFallbackPrefix(std::string_view(p, static_cast<std::size_t>(end - p)))) return false;
        const auto length = static_cast<std::size_t>(end - p);
        if (length <= 8) {
            constexpr std::uint64_t kLower = 0x2020202020202020ull;
            const std::uint64_t folded = (littleWord(p) | kLower) & kLowBytes[length];
            kind = keywordOfWord(folded);
            // The name table's tag from the same word (for a keyword too:
            // no branch, and nothing reads it).
            nameTag = FoldedNameMap<int>::tagOfWord(folded);
        } else if (length <= 16) {
            // The name's bytes are its first word and its last.
            constexpr std::uint64_t kLower = 0x2020202020202020ull;
            nameTag = FoldedNameMap<int>::tagOfWords(littleWord(p) | kLower, littleWord(end - 8) | kLower);
        }
    } else if (lead.lead == Lead::Digit) {
        while (isDigit(static_cast<unsigned char>(*end))) ++end;
        if (isNameChar(static_cast<unsigned char>(*end))) return false;
        kind = Tok::Number;
    } else if (lead.lead == Lead::Quote) {
        for (;;) {
            if (end >= stop) return false;
            const auto d = static_cast<unsigned char>(*end);
            if (kPlainStringBytes[d]) {
                ++end;
            } else if (d == '"') {
                ++end;
                break;
            } else if (d == '^' && end[1] != '\n') {
                end += 2;
            } else {
                return false;
            }
        }
        kind = Tok::String;
    } else if (lead.lead == Lead::Question) {
        // kovrin's texts for the names it could not find, which end before
        // the stop.
        constexpr std::string_view kGlobal = kUnknownGlobal;
        constexpr std::string_view kLocal = kUnknownLocal;
        if (stop - p <= static_cast<std::ptrdiff_t>(kGlobal.size())) return false;
        if (std::memcmp(p, kGlobal.data(), kGlobal.size()) == 0) {
            end = p + kGlobal.size();
        } else if (std::memcmp(p, kLocal.data(), kLocal.size()) == 0) {
            end = p + kLocal.size();
        } else {
            return false;
        }
        kind = Tok::Unknown;
    } else if (lead.lead == Lead::Slash) {
        if (*end == '/' || *end == '*') return false;  // a comment
        kind = Tok::Slash;
    } else {
        return false;
    }
    token.kind = kind;
    token.start = static_cast<std::uint32_t>(p - data);
    token.length = static_cast<std::uint32_t>(end - p);
    token.line = line;
    token.column = static_cast<std::uint32_t>(p - lineStart + 1);
    token.blankLineBefore = blank;
    token.nameTag = nameTag;
    at = end;
    atLine = line;
    atLineStart = lineStart;
    return true;
}

// Common tokens into [slot, end) from `place` on, until one is not common
// or the buffer is full; returns where it stopped. A function of its own,
// so that its loop has the registers to itself: as a part of fill(), the
// values that only the rest of fill() needs pushed the place and the
// tables' addresses out to the stack.
struct Place {
    const char* at;
    std::uint32_t line;
    const char* lineStart;
};

KOVRIN_NOINLINE KOVRIN_NO_SLP Token* scanRuns(const char* data, const char* stop, Token* slot, Token* const end,
                                              Place& place) {
    const char* at = place.at;
    if (at >= stop) return slot;
    std::uint32_t line = place.line;
    const char* lineStart = place.lineStart;
    while (slot != end && scanRun(data, stop, *slot, at, line, lineStart)) ++slot;
    place = {at, line, lineStart};
    return slot;
}

}  // namespace

// Tokens are scanned until the buffer holds `ahead` + 1 from head_ on, and
// then on while they are common ones and the buffer has room: one call then
// makes a few hundred tokens with the place in the source in registers,
// where a call for each token saved, loaded and stored it again every time.
// The tokens beyond those asked for are only the short path's, which
// reports nothing and changes nothing but the place: a token that needs the
// general scan (which may report an error, count UTF-8 or see an
// unterminated comment) is scanned only once it is asked for, as if each
// were made on demand.
void Lexer::fill(std::size_t ahead) {
    if (head_ == tail_) {
        tokens_[0] = tokens_[head_ - 1];
        head_ = tail_ = 1;
    }
    if (head_ + ahead >= capacity_) makeRoom(ahead);
    Token* slot = tokens_.get() + tail_;
    Token* const wanted = tokens_.get() + head_ + ahead;
    Token* const end = tokens_.get() + capacity_;
    const char* const data = source_.data();
    Place place{data + pos_, line_, data + lineStart_};
    for (;;) {
        // Where the short path stopped the last time, the general scan goes
        // on without a second try.
        if (static_cast<std::size_t>(place.at - data) != shortPathFailed_) {
            slot = scanRuns(data, data + stop_, slot, end, place);
            if (slot == end) break;
            shortPathFailed_ = static_cast<std::size_t>(place.at - data);
        }
        if (slot > wanted) break;
        pos_ = static_cast<std::size_t>(place.at - data);
        line_ = place.line;
        lineStart_ = static_cast<std::size_t>(place.lineStart - data);
        scan(*slot);
        place = {data + pos_, line_, data + lineStart_};
        ++slot;
    }
    tail_ = static_cast<std::size_t>(slot - tokens_.get());
    pos_ = static_cast<std::size_t>(place.at - data);
    line_ = place.line;
    lineStart_ = static_cast<std::size_t>(place.lineStart - data);
}

}  // namespace kovrin::compiler
