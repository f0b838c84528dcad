#include "decoder/printer.hpp"

#include "decoder/later_globals.hpp"
#include "support/copy_bytes.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

// Writing a line is the printer's inner step: kept inline, with what it
// seldom needs out of the way (but in the web module, built for size).
#if defined(__GNUC__) && !defined(__EMSCRIPTEN__)
#define KOVRIN_INLINE inline __attribute__((always_inline))
#define KOVRIN_NOINLINE __attribute__((noinline))
#else
#define KOVRIN_INLINE inline
#define KOVRIN_NOINLINE
#endif

namespace kovrin {

namespace {

// Indentation of up to this many spaces is copied from here in one step.
constexpr std::string_view kSpaces = "                                ";
static_assert(kSpaces.size() <= TextBuffer::kPad);

// A fixed piece of a line (a keyword, a brace, punctuation), stored in
// kPad bytes so that it is copied in one step whatever its length: with a
// copy of each piece's own length the printer took 17.7 million
// instructions on sixteen 64 KB compiler-shaped scripts, with whole steps
// 15.5 million (callgrind).
struct Word {
    char text[TextBuffer::kPad] = {};
    std::size_t size = 0;
    constexpr Word() = default;
    constexpr explicit Word(std::string_view word) : size(word.size()) {
        for (std::size_t i = 0; i < word.size(); ++i) text[i] = word[i];
    }
    constexpr operator std::string_view() const { return std::string_view(text, size); }
};

// How each kind of record is written: the words before and after its text
// (a kind without a text has an empty one), and whether it stands at the
// start of the line (with only the extra levels of the do/while bodies
// around it) or at its statement's depth. Every line of a function body is
// one row of this table, but for blank lines and the opcode of an unknown
// tag: a line is written the same way whatever its kind, with no branch on
// the kind (which the processor could not foretell from line to line). On
// sixteen 64 KB compiler-shaped scripts this takes 2.6 million
// instructions more than a switch on the kind (109.8 against 107.2
// million, callgrind) and no more time (0.98 to 0.99 of the switch's, side
// by side), with one mispredicted branch in 18 fewer (cachegrind); it is
// kept because a kind's layout is then its row and nothing else.
//
// A row is 128 bytes, the words first and their lengths behind them, so
// that the printer finds a row with a shift of the kind: rows of two Words
// (88 bytes) cost the printer 0.5 million instructions more on those
// scripts, for the multiplications that found the row (callgrind).
struct alignas(128) Layout {
    char before[TextBuffer::kPad] = {};
    char after[TextBuffer::kPad] = {};
    std::uint8_t beforeSize = 0;
    std::uint8_t afterSize = 0;
    bool atMargin = false;
    constexpr Layout() = default;
    constexpr Layout(Word b, Word a, bool margin)
        : beforeSize(static_cast<std::uint8_t>(b.size)), afterSize(static_cast<std::uint8_t>(a.size)),
          atMargin(margin) {
        for (std::size_t i = 0; i < TextBuffer::kPad; ++i) {
            before[i] = b.text[i];
            after[i] = a.text[i];
        }
    }
    constexpr std::string_view beforeText() const { return std::string_view(before, beforeSize); }
};
static_assert(sizeof(Layout) == 128);

constexpr Layout layoutOf(LineKind kind) {
    switch (kind) {
    case LineKind::Blank: return {Word(""), Word(""), false};
    case LineKind::Declaration: return {Word(""), Word(""), false};
    case LineKind::Expression: return {Word(""), Word(";"), false};
    case LineKind::IfHead: return {Word("if ( "), Word(" )"), false};
    case LineKind::WhileHead: return {Word("while ( "), Word(" )"), false};
    case LineKind::OpenHead: return {Word(" ( "), Word(" )"), true};
    case LineKind::OpenBrace: return {Word("{"), Word(""), false};
    case LineKind::CloseBrace: return {Word("}"), Word(""), false};
    case LineKind::Else: return {Word("else"), Word(""), false};
    case LineKind::Return: return {Word("return;"), Word(""), false};
    case LineKind::ReturnValue: return {Word("return( "), Word(" );"), false};
    case LineKind::DoWhileTest: return {Word("} while ( "), Word(" );"), false};
    case LineKind::Continue: return {Word("continue;"), Word(""), false};
    case LineKind::Break: return {Word("break;"), Word(""), false};
    case LineKind::Goto: return {Word("goto "), Word(";"), false};
    case LineKind::Label: return {Word(""), Word(":"), true};
    case LineKind::UnknownTag: return {Word("Unknown tag "), Word(""), true};  // then the opcode
    case LineKind::TooDeep: return {Word("Nesting too deep"), Word(""), true};
    }
    return {Word(""), Word(""), false};
}

constexpr std::size_t kKinds = static_cast<std::size_t>(LineKind::TooDeep) + 1;

constexpr std::array<Layout, kKinds> buildLayouts() {
    std::array<Layout, kKinds> layouts{};
    for (std::size_t k = 0; k < kKinds; ++k) layouts[k] = layoutOf(static_cast<LineKind>(k));
    return layouts;
}

constexpr std::array<Layout, kKinds> kLayouts = buildLayouts();

// The text of one function as it is written: gathered in a buffer handed
// out in pieces of about 64 KB, blank lines folded, and lines counted in
// the map when there is one. A line is put together in place: its length
// is known before it is written, so it takes one check for room and a copy
// for each of its pieces.
//
// `kMap` says whether there is a line map: the lines of a decoding without
// one (the common case) take no test for it.
template <bool kMap>
class Writer {
public:
    Writer(std::ostream& out, TextBuffer& text, LineMap* lines, int width)
        : out_(out), text_(text), lines_(lines), width_(static_cast<std::size_t>(width)) {
        text_.clear();
        resetCursor();
    }
    ~Writer() { drain(); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void raw(std::string_view text) { copyBytes(take(text.size()), text.data(), text.size()); }

    // One line: `levels` of indentation, then `pieces`, then a line feed;
    // `offsets` are the code offsets behind it.
    template <std::size_t N>
    KOVRIN_INLINE void line(int levels, const std::string_view (&pieces)[N],
                            std::span<const std::uint16_t> offsets = {}) {
        std::size_t length = 1;
        for (const std::string_view piece : pieces) length += piece.size();
        char* at = indented(levels, length);
        for (const std::string_view piece : pieces) {
            copyBytes(at, piece.data(), piece.size());
            at += piece.size();
        }
        *at = '\n';
        blankWritten_ = false;
        if constexpr (kMap) mapLine(offsets);
        if (used_ >= kPiece) drain();
    }
    // A record's line: `before`, `text` and `after` at `levels` of
    // indentation. The words are kPad bytes long and the text may be read
    // in whole steps of kPad bytes (it lies in a buffer with kPad bytes of
    // room beyond it), so each piece is copied in one step, or a few for a
    // long text, with no branch on its length. A step may write beyond its
    // piece, into the next piece's place or the room beyond the line, which
    // is written afterwards or is not part of the text.
    KOVRIN_INLINE void recordLine(int levels, const Layout& layout, std::string_view text,
                                  std::span<const std::uint16_t> offsets) {
        char* at = indented(levels, layout.beforeSize + text.size() + layout.afterSize + 1);
        std::memcpy(at, layout.before, TextBuffer::kPad);
        at += layout.beforeSize;
        std::memcpy(at, text.data(), TextBuffer::kPad);
        for (std::size_t k = TextBuffer::kPad; k < text.size(); k += TextBuffer::kPad) {
            std::memcpy(at + k, text.data() + k, TextBuffer::kPad);
        }
        at += text.size();
        std::memcpy(at, layout.after, TextBuffer::kPad);
        at[layout.afterSize] = '\n';
        blankWritten_ = false;
        if constexpr (kMap) mapLine(offsets);
        if (used_ >= kPiece) drain();
    }
    // A blank line, unless one was written just before.
    void blank() {
        if (blankWritten_) return;
        blankWritten_ = true;
        *take(1) = '\n';
        if constexpr (kMap) lines_->endLine();
    }

private:
    static constexpr std::size_t kPiece = 1 << 16;

    // Room for `levels` of indentation and `length` bytes behind them, the
    // indentation written; returns where those bytes go. The room asked for
    // is followed by TextBuffer::kPad bytes more, so that up to 32 spaces
    // are copied in one step.
    KOVRIN_INLINE char* indented(int levels, std::size_t length) {
        const std::size_t spaces = levels > 0 ? width_ * static_cast<std::size_t>(levels) : 0;
        char* at = take(spaces + length);
        if (spaces <= kSpaces.size()) {
            std::memcpy(at, kSpaces.data(), kSpaces.size());
        } else {
            std::memset(at, ' ', spaces);
        }
        return at + spaces;
    }

    KOVRIN_NOINLINE void mapLine(std::span<const std::uint16_t> offsets) {
        lines_->addOffsets(offsets);
        lines_->endLine();
    }

    // The text is written through a cursor of the writer's own, not through
    // the buffer's size: the buffer's fields, reloaded and stored for every
    // line, took about 7 instructions of each line (1.0 million on the
    // sixteen 64 KB compiler-shaped scripts, callgrind); `room_` is
    // where the room for lines ends, TextBuffer::kPad bytes before the end
    // of the storage.
    KOVRIN_INLINE char* take(std::size_t length) {
        if (room_ - used_ < length) [[unlikely]] makeRoom(length);
        char* at = base_ + used_;
        used_ += length;
        return at;
    }
    KOVRIN_NOINLINE void makeRoom(std::size_t length) {
        text_.truncate(used_);
        text_.reserve(used_ + length + TextBuffer::kPad);
        resetCursor();
    }
    void resetCursor() {
        base_ = text_.data();
        used_ = text_.size();
        const std::size_t capacity = text_.storageFrom(0);
        room_ = capacity >= used_ + TextBuffer::kPad ? capacity - TextBuffer::kPad : used_;
    }

    KOVRIN_NOINLINE void drain() {
        out_.write(base_, static_cast<std::streamsize>(used_));
        text_.clear();
        resetCursor();
    }

    std::ostream& out_;
    TextBuffer& text_;
    LineMap* lines_;
    std::size_t width_;
    char* base_ = nullptr;
    std::size_t used_ = 0;
    std::size_t room_ = 0;
    bool blankWritten_ = false;
};

}  // namespace

void Printer::print(std::string_view name, const FunctionBody& body, std::ostream& out, LineMap* lines,
                    const SymbolTable* globals) {
    // Only held functions name later globals, and only some decodings
    // make a line map: each case has a loop without the tests it needs not.
    if (lines != nullptr) {
        if (globals != nullptr) {
            printWith<true, true>(name, body, out, lines, globals);
        } else {
            printWith<false, true>(name, body, out, lines, nullptr);
        }
    } else if (globals != nullptr) {
        printWith<true, false>(name, body, out, nullptr, globals);
    } else {
        printWith<false, false>(name, body, out, nullptr, nullptr);
    }
}

template <bool kLaterGlobals, bool kLineMap>
void Printer::printWith(std::string_view name, const FunctionBody& body, std::ostream& out, LineMap* lines,
                        const SymbolTable* globals) {
    Writer<kLineMap> writer(out, pending_, lines, options_.indentWidth);

    writer.raw(name);
    writer.raw("(");
    for (std::size_t i = 0; i < body.paramNames.size(); ++i) {
        writer.raw(i == 0 ? " " : ", ");
        writer.raw(body.paramTypes[i].empty() ? "int" : body.paramTypes[i]);
        writer.raw(" ");
        writer.raw(body.paramNames[i]);
    }
    writer.line(0, {body.paramNames.empty() ? ")" : " )"});
    writer.line(0, {"{"});

    // The do/while bodies as steps of depth: one level more from a range's
    // first record, one less from its end.
    auto& depthSteps = depthSteps_;
    depthSteps.clear();
    for (const auto& [first, end] : body.doRanges) {
        const int lo = std::max(first, 0);
        if (lo < end) {
            depthSteps.emplace_back(lo, 1);
            depthSteps.emplace_back(end, -1);
        }
    }
    std::sort(depthSteps.begin(), depthSteps.end());

    // Insertions by the record they stand in front of, in recording order.
    auto& placed = placed_;
    placed.clear();
    for (std::size_t k = 0; k < body.insertions.size(); ++k) {
        if (body.insertions[k].record >= 0) placed.emplace_back(body.insertions[k].record, k);
    }
    std::sort(placed.begin(), placed.end());

    // The next record with a change of depth or an insertion in front.
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t step = 0;
    std::size_t next = 0;
    const auto nextEvent = [&] {
        const std::size_t stepAt = step < depthSteps.size() ? static_cast<std::size_t>(depthSteps[step].first) : kNone;
        const std::size_t placedAt = next < placed.size() ? static_cast<std::size_t>(placed[next].first) : kNone;
        return std::min(stepAt, placedAt);
    };
    std::size_t eventAt = nextEvent();
    int levels = 0;
    // The texts are read in whole steps of kPad bytes where their storage
    // goes on that far; only the last few of a buffer may not.
    const char* const texts = body.text.data();
    const char* const readable = texts + body.text.size() + body.text.storageFrom(body.text.size());
    // Mostly the buffer has that room beyond all of its texts.
    const bool allPadded = body.text.storageFrom(body.text.size()) >= TextBuffer::kPad;
    const Line* const records = body.lines.data();
    const std::size_t count = body.lines.size();
    const std::uint16_t* const offsets = body.offsets.data();
    for (std::size_t i = 0; i < count; ++i) {
        if (i == eventAt) [[unlikely]] {
            for (; step < depthSteps.size() && static_cast<std::size_t>(depthSteps[step].first) <= i; ++step) {
                levels += depthSteps[step].second;
            }
            for (; next < placed.size() && static_cast<std::size_t>(placed[next].first) == i; ++next) {
                const Insertion& insertion = body.insertions[placed[next].second];
                if (!insertion.label.empty()) {
                    writer.line(0, {insertion.label, ":"});
                } else {
                    // A blank line, then "do" and "{" at the loop's depth,
                    // with the extra levels of the do/while bodies around
                    // the loop.
                    const int outer = std::max(levels - 1, 0);
                    writer.blank();
                    writer.line(outer + insertion.depth, {"do"});
                    writer.line(outer + insertion.depth, {"{"});
                }
            }
            eventAt = nextEvent();
        }

        const Line& line = records[i];
        if (line.kind == LineKind::Blank) {
            writer.blank();
            continue;
        }
        std::string_view text(texts + line.textBegin, line.textSize);
        bool padded = allPadded || readable - (text.data() + text.size()) >= static_cast<std::ptrdiff_t>(TextBuffer::kPad);
        if constexpr (kLaterGlobals) {
            if (line.laterGlobal) {
                text = withLaterGlobals(text, *globals, named_);
                if (text.data() == named_.data()) {
                    // The named text, too, is to be read in whole steps.
                    named_.reserve(named_.size() + TextBuffer::kPad);
                    text = named_;
                    padded = true;
                }
            }
        }
        const std::span<const std::uint16_t> from =
            kLineMap ? std::span(offsets + line.offsetsBegin, line.offsetsEnd - line.offsetsBegin)
                     : std::span<const std::uint16_t>();
        const Layout& layout = kLayouts[static_cast<std::size_t>(line.kind)];
        const int at = layout.atMargin ? levels : levels + line.depth;
        if (line.kind == LineKind::UnknownTag) [[unlikely]] {
            // Four hexadecimal digits, as a 16-bit code is always written.
            static constexpr char kDigits[] = "0123456789ABCDEF";
            const char hex[4] = {kDigits[(line.tag >> 12) & 0xF], kDigits[(line.tag >> 8) & 0xF],
                                 kDigits[(line.tag >> 4) & 0xF], kDigits[line.tag & 0xF]};
            writer.line(at, {layout.beforeText(), std::string_view(hex, sizeof hex)}, from);
            continue;
        }
        if (padded) [[likely]] {
            writer.recordLine(at, layout, text, from);
        } else {
            writer.line(at, {layout.beforeText(), text, std::string_view(layout.after, layout.afterSize)}, from);
        }
    }
}

}  // namespace kovrin
