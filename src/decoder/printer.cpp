#include "decoder/printer.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>

namespace kovrin {

namespace {

// Spaces to copy indentation from in whole padded steps
// (TextBuffer::appendPadded).
constexpr std::string_view kSpaces = "                                                                ";
static_assert(kSpaces.size() >= TextBuffer::paddedSize(kSpaces.size() / 2));

// The text of one function as it is written: gathered in a buffer handed
// out in pieces of about 64 KB, blank lines folded, and lines counted in
// the map when there is one.
class Writer {
public:
    Writer(std::ostream& out, TextBuffer& text, LineMap* lines, int width)
        : out_(out), text_(text), lines_(lines), width_(static_cast<std::size_t>(width)) {
        text_.clear();
    }
    ~Writer() { drain(); }

    void raw(std::string_view text) { text_.append(text); }
    void indent(int levels) {
        if (levels <= 0) return;
        const std::size_t count = width_ * static_cast<std::size_t>(levels);
        if (count <= kSpaces.size() / 2) {
            text_.appendPadded(kSpaces.data(), count);
        } else {
            text_.append(count, ' ');
        }
    }
    void text(std::string_view text) { text_.append(text); }
    // Ends a line that is not blank; `offsets` are the code offsets behind it.
    void endLine(std::span<const std::uint16_t> offsets = {}) {
        text_.push_back('\n');
        blankWritten_ = false;
        if (lines_ != nullptr) {
            lines_->addOffsets(offsets);
            lines_->endLine();
        }
        if (text_.size() >= kPiece) drain();
    }
    // A blank line, unless one was written just before.
    void blank() {
        if (blankWritten_) return;
        blankWritten_ = true;
        text_.push_back('\n');
        if (lines_ != nullptr) lines_->endLine();
    }

private:
    static constexpr std::size_t kPiece = 1 << 16;

    void drain() {
        out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
        text_.clear();
    }

    std::ostream& out_;
    TextBuffer& text_;
    LineMap* lines_;
    std::size_t width_;
    bool blankWritten_ = false;
};

}  // namespace

void Printer::print(std::string_view name, const FunctionBody& body, std::ostream& out, LineMap* lines) {
    Writer writer(out, pending_, lines, options_.indentWidth);

    writer.raw(name);
    writer.raw("(");
    for (std::size_t i = 0; i < body.paramNames.size(); ++i) {
        writer.raw(i == 0 ? " " : ", ");
        writer.raw(body.paramTypes[i].empty() ? "int" : body.paramTypes[i]);
        writer.raw(" ");
        writer.raw(body.paramNames[i]);
    }
    writer.raw(body.paramNames.empty() ? ")" : " )");
    writer.endLine();
    writer.raw("{");
    writer.endLine();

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
        if (const std::optional<int> line = body.lineAt.lookup(body.insertions[k].offset)) {
            if (*line >= 0) placed.emplace_back(*line, k);
        }
    }
    std::sort(placed.begin(), placed.end());

    const std::span<const std::uint16_t> offsets(body.offsets);
    std::size_t step = 0;
    std::size_t next = 0;
    int levels = 0;
    for (std::size_t i = 0; i < body.lines.size(); ++i) {
        for (; step < depthSteps.size() && static_cast<std::size_t>(depthSteps[step].first) <= i; ++step) {
            levels += depthSteps[step].second;
        }
        for (; next < placed.size() && static_cast<std::size_t>(placed[next].first) == i; ++next) {
            const Insertion& insertion = body.insertions[placed[next].second];
            if (!insertion.label.empty()) {
                writer.text(insertion.label);
                writer.text(":");
                writer.endLine();
            } else {
                // A blank line, then "do" and "{" at the loop's depth, with
                // the extra levels of the do/while bodies around the loop.
                const int outer = std::max(levels - 1, 0);
                writer.blank();
                writer.indent(outer + insertion.depth);
                writer.text("do");
                writer.endLine();
                writer.indent(outer + insertion.depth);
                writer.text("{");
                writer.endLine();
            }
        }

        const Line& line = body.lines[i];
        if (line.kind == LineKind::Blank) {
            writer.blank();
            continue;
        }
        switch (line.kind) {
        case LineKind::Statement:
            writer.indent(levels + line.depth);
            writer.text(body.textOf(line));
            break;
        case LineKind::Head:
            if (line.keyword == Keyword::None) {
                writer.indent(levels);
            } else {
                writer.indent(levels + line.depth);
                writer.text(line.keyword == Keyword::While ? "while" : "if");
            }
            writer.text(" ( ");
            writer.text(body.textOf(line));
            writer.text(" )");
            break;
        case LineKind::OpenBrace:
            writer.indent(levels + line.depth);
            writer.text("{");
            break;
        case LineKind::CloseBrace:
            writer.indent(levels + line.depth);
            writer.text("}");
            break;
        case LineKind::Else:
            writer.indent(levels + line.depth);
            writer.text("else");
            break;
        case LineKind::Margin:
            writer.indent(levels);
            writer.text(body.textOf(line));
            break;
        case LineKind::Blank:
            break;
        }
        writer.endLine(offsets.subspan(line.offsetsBegin, line.offsetsEnd - line.offsetsBegin));
    }
}

}  // namespace kovrin
