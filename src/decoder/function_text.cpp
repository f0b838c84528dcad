// Writing a finished function: the header line, which needs the parameter
// list found while decoding, then the buffered body lines, with the texts
// recorded for later placement (do lines, labels of backward gotos) put in
// front of their lines and do/while bodies indented one level deeper. Runs
// of blank lines are written as one.
//
// The text is written out in pieces as it is made: indentation marks become
// spaces only here, and a deeply nested function can be far larger written
// out than it is buffered.
#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>
#include <string_view>

#include "decoder/function_decoder.hpp"
#include "decoder/indent_mark.hpp"

namespace kovrin {

namespace {

class FunctionWriter {
public:
    // `text` is the buffer the pieces are gathered in; it is handed in so
    // that its storage serves function after function.
    FunctionWriter(std::ostream& out, TextBuffer& text) : out_(out), text_(text) { text_.clear(); }
    ~FunctionWriter() { drain(); }

    // Text written as it stands; a long run goes out directly.
    void raw(std::string_view text) {
        if (text.size() < kPiece) {
            text_.append(text);
            drainIfLarge();
            return;
        }
        drain();
        out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    }

    // The indentation of `levels` levels, as spaces.
    void indent(int levels) { appendLevelSpaces(text_, levels); }

    bool blankWritten() const { return blankWritten_; }
    void setBlankWritten(bool blank) { blankWritten_ = blank; }

    void line(std::string_view text, int levels) {
        if (text.size() > 1) indent(levels);
        if (text.size() == 1) {
            if (!blankWritten_) text_.append(text);
            blankWritten_ = true;
        } else {
            appendText(text);
            blankWritten_ = false;
        }
        drainIfLarge();
    }

    // An inserted text, line by line, with `levels` extra levels; a label
    // line (ending in ':') stays at the start of its line.
    void insertion(std::string_view text, int levels) {
        while (!text.empty()) {
            const std::size_t feed = text.find('\n');
            const std::string_view part = text.substr(0, feed);
            text = feed == std::string_view::npos ? std::string_view() : text.substr(feed + 1);
            if (!part.empty()) {
                if (part.back() != ':') indent(levels);
                appendText(part);
                text_.push_back('\n');
                blankWritten_ = false;
            } else {
                if (!blankWritten_) text_.push_back('\n');
                blankWritten_ = true;
            }
        }
        drainIfLarge();
    }

private:
    static constexpr std::size_t kPiece = 1 << 16;

    // A buffered text with its indentation mark spelt out.
    void appendText(std::string_view text) {
        indent(takeIndentMark(text));
        text_.append(text);
    }

    void drainIfLarge() {
        if (text_.size() >= kPiece) drain();
    }

    void drain() {
        out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
        text_.clear();
    }

    std::ostream& out_;
    TextBuffer& text_;
    bool blankWritten_ = false;
};

// The end of every line of `body` (just past its line feed; a last line
// without one ends at the end), for a text whose lines were not noted.
void findLineEnds(std::string_view body, std::vector<std::size_t>& lineEnds) {
    lineEnds.clear();
    for (std::size_t at = 0; at < body.size();) {
        const auto* feed =
            static_cast<const char*>(std::memchr(body.data() + at, '\n', body.size() - at));
        at = feed == nullptr ? body.size() : static_cast<std::size_t>(feed - body.data()) + 1;
        lineEnds.push_back(at);
    }
}

}  // namespace

void FunctionDecoder::writeFunctionText() {
    FunctionState& s = state_;
    FunctionWriter writer(context_->out, s.writerText);

    std::string header(context_->functionName);
    header += '(';
    for (std::size_t i = 0; i < s.paramNames.size(); ++i) {
        header += i == 0 ? " " : ", ";
        header += s.paramTypes[i].empty() ? "int" : s.paramTypes[i];
        header += ' ';
        header += s.paramNames[i];
    }
    if (!s.paramNames.empty()) header += ' ';
    header += ")\n{\n";
    writer.raw(header);

    // The do/while bodies as steps of depth: one level more from a range's
    // first line, one less from its end. Lines are numbered from 0; a line
    // keeps its line feed, and a last piece without one is a line too.
    std::vector<std::pair<int, int>> depthSteps;
    depthSteps.reserve(2 * s.doRanges.size());
    for (const auto& [first, end] : s.doRanges) {
        const int lo = std::max(first, 0);
        if (lo < end) {
            depthSteps.emplace_back(lo, 1);
            depthSteps.emplace_back(end, -1);
        }
    }
    std::sort(depthSteps.begin(), depthSteps.end());

    // Insertions by the line they stand in front of, in recording order.
    std::vector<std::pair<int, std::size_t>> placed;
    placed.reserve(s.insertions.size());
    for (std::size_t k = 0; k < s.insertions.size(); ++k) {
        if (const std::optional<int> line = s.lineAt.lookup(s.insertions[k].first)) {
            if (*line >= 0) placed.emplace_back(*line, k);
        }
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    // The keywords of the blocks, by the position they go in front of.
    auto& slots = s.keywordSlots;
    std::sort(slots.begin(), slots.end(),
              [](const auto& a, const auto& b) { return a.position < b.position; });
    TextBuffer& spliced = s.splicedLine;

    // Lines that need nothing done to them but indentation or a keyword in
    // front (no insertion in front, no mark, not a blank line that folds
    // away) are gathered into runs of the body and copied whole. The lines
    // and positions where something is to be done are looked up once each.
    constexpr int kNoLine = std::numeric_limits<int>::max();
    constexpr std::size_t kNoPosition = std::numeric_limits<std::size_t>::max();
    const std::string_view body = s.text.view();
    std::vector<std::size_t>& lineEnds = s.lineEnds;
    if (!s.lineEndsKnown) findLineEnds(body, lineEnds);
    // Every line noted ends in a line feed, and every line feed ends a line
    // noted (a last line may lack one).
    assert(std::count(body.begin(), body.end(), '\n') ==
           static_cast<std::ptrdiff_t>(lineEnds.size()) - (body.empty() || body.back() == '\n' ? 0 : 1));
    assert(std::all_of(lineEnds.begin(), lineEnds.end(), [&](std::size_t end) {
        return end == body.size() || (end > 0 && end <= body.size() && body[end - 1] == '\n');
    }));
    std::size_t next = 0;
    std::size_t step = 0;
    std::size_t slot = 0;
    int levels = 0;
    std::size_t pos = 0;
    std::size_t runStart = 0;
    int i = 0;
    const auto levelsAt = [&](int line) {
        for (; step < depthSteps.size() && depthSteps[step].first <= line; ++step) {
            levels += depthSteps[step].second;
        }
    };
    // The next line with an insertion in front or a change of depth, and
    // the next keyword's position.
    int eventLine = kNoLine;
    std::size_t keywordAt = kNoPosition;
    const auto findEvents = [&] {
        eventLine = std::min(next < placed.size() ? placed[next].first : kNoLine,
                             step < depthSteps.size() ? depthSteps[step].first : kNoLine);
        keywordAt = slot < slots.size() ? slots[slot].position : kNoPosition;
    };
    findEvents();
    for (; pos < body.size(); ++i) {
        const std::size_t end =
            static_cast<std::size_t>(i) < lineEnds.size() ? lineEnds[static_cast<std::size_t>(i)] : body.size();
        const std::size_t len = end - pos;
        const bool blank = len == 1;
        if (i < eventLine && body[pos] != kIndentMark) {
            // A line with nothing inserted in front and no mark stays in
            // the run: within a do/while body its indentation is written
            // in front of it, and a keyword at its start is written in
            // front of it too. A blank line that folds away ends the run.
            if (end <= keywordAt) {
                if (!blank || !writer.blankWritten()) {
                    if (!blank && levels > 0) {
                        writer.raw(body.substr(runStart, pos - runStart));
                        writer.indent(levels);
                        runStart = pos;
                    }
                    writer.setBlankWritten(blank);
                    pos = end;
                    continue;
                }
            } else if (!blank && keywordAt == pos &&
                       (slot + 1 == slots.size() || slots[slot + 1].position >= end)) {
                writer.raw(body.substr(runStart, pos - runStart));
                writer.indent(levels + slots[slot].level);
                writer.raw(slots[slot].word());
                runStart = pos;
                ++slot;
                findEvents();
                writer.setBlankWritten(false);
                pos = end;
                continue;
            }
        }
        levelsAt(i);
        std::string_view line = body.substr(pos, len);
        writer.raw(body.substr(runStart, pos - runStart));
        for (; next < placed.size() && placed[next].first == i; ++next) {
            writer.insertion(s.insertions[placed[next].second].second, levels - 1);
        }
        if (slot < slots.size() && slots[slot].position < end) {
            // The line with the keywords that go into it.
            spliced.clear();
            std::size_t at = pos;
            for (; slot < slots.size() && slots[slot].position < end; ++slot) {
                spliced.append(body.substr(at, slots[slot].position - at));
                slots[slot].appendTo(spliced);
                at = slots[slot].position;
            }
            spliced.append(body.substr(at, end - at));
            line = spliced.view();
        }
        writer.line(line, levels);
        runStart = end;
        pos = end;
        findEvents();
    }
    writer.raw(body.substr(runStart, pos - runStart));
    // Keywords behind the last line feed make a last line of their own.
    if (slot < slots.size()) {
        levelsAt(i);
        spliced.clear();
        for (; slot < slots.size(); ++slot) slots[slot].appendTo(spliced);
        writer.line(spliced.view(), levels);
    }
    s.text.clear();
}

}  // namespace kovrin
