// Writing a finished function: the header line, which needs the parameter
// list found while decoding, then the buffered body lines, with the keyword
// edits made, the texts recorded for later placement (do lines, labels of
// backward gotos) put in front of their lines and do/while bodies indented
// one level deeper. Runs of blank lines are written as one.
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

// The blank lines that follow a blank line, in ascending order and closed
// by a line past the last: a blank line is one character long.
void findFolds(const std::vector<std::size_t>& lineEnds, std::size_t lineCount, std::size_t bodySize,
               std::vector<std::size_t>& folds) {
    folds.resize(lineCount + 1);
    std::size_t count = 0;
    std::size_t start = 0;
    bool previousBlank = false;
    for (std::size_t line = 0; line < lineCount; ++line) {
        const std::size_t end = line < lineEnds.size() ? lineEnds[line] : bodySize;
        const bool blank = end - start == 1;
        folds[count] = line;
        count += blank && previousBlank ? 1 : 0;
        previousBlank = blank;
        start = end;
    }
    folds[count] = std::numeric_limits<std::size_t>::max();
    folds.resize(count + 1);
}

// The position of the next mark at the start of a line, from `from` on (a
// line start); the largest size_t when there is none.
std::size_t nextMark(std::string_view body, std::size_t from) {
    while (from < body.size()) {
        const auto* zero =
            static_cast<const char*>(std::memchr(body.data() + from, kIndentMark, body.size() - from));
        if (zero == nullptr) break;
        const auto at = static_cast<std::size_t>(zero - body.data());
        if (at == 0 || body[at - 1] == '\n') return at;
        from = at + 1;
    }
    return std::numeric_limits<std::size_t>::max();
}

}  // namespace

void FunctionDecoder::writeFunctionText() {
    FunctionState& s = state_;
    FunctionWriter writer(context_->out, s.writerText);

    writer.raw(context_->functionName);
    writer.raw("(");
    for (std::size_t i = 0; i < s.paramNames.size(); ++i) {
        writer.raw(i == 0 ? " " : ", ");
        writer.raw(s.paramTypes[i].empty() ? "int" : s.paramTypes[i]);
        writer.raw(" ");
        writer.raw(s.paramNames[i]);
    }
    writer.raw(s.paramNames.empty() ? ")\n{\n" : " )\n{\n");

    // The do/while bodies as steps of depth: one level more from a range's
    // first line, one less from its end. Lines are numbered from 0; a line
    // keeps its line feed, and a last piece without one is a line too.
    auto& depthSteps = s.depthSteps;
    depthSteps.clear();
    for (const auto& [first, end] : s.doRanges) {
        const int lo = std::max(first, 0);
        if (lo < end) {
            depthSteps.emplace_back(lo, 1);
            depthSteps.emplace_back(end, -1);
        }
    }
    std::sort(depthSteps.begin(), depthSteps.end());

    // Insertions by the line they stand in front of, in recording order.
    auto& placed = s.placed;
    placed.clear();
    for (std::size_t k = 0; k < s.insertions.size(); ++k) {
        if (const std::optional<int> line = s.lineAt.lookup(s.insertions[k].first)) {
            if (*line >= 0) placed.emplace_back(*line, k);
        }
    }
    std::sort(placed.begin(), placed.end());

    // The keyword edits, made in a copy of the body; its lines are found
    // again.
    constexpr std::size_t kNoLine = std::numeric_limits<std::size_t>::max();
    std::string_view body = s.text.view();
    std::vector<std::size_t>& lineEnds = s.lineEnds;
    bool lineEndsKnown = s.lineEndsKnown;
    if (!s.keywordEdits.empty()) {
        auto& edits = s.keywordEdits;
        std::sort(edits.begin(), edits.end(),
                  [](const KeywordEdit& a, const KeywordEdit& b) { return a.position < b.position; });
        TextBuffer& edited = s.editedText;
        edited.clear();
        std::size_t at = 0;
        for (const KeywordEdit& edit : edits) {
            edited.append(body.substr(at, edit.position - at));
            edited.append(edit.replacement);
            at = edit.position + edit.length;
        }
        edited.append(body.substr(at));
        body = edited.view();
        lineEndsKnown = false;
    }
    if (!lineEndsKnown) findLineEnds(body, lineEnds);
    // Every line noted ends in a line feed, and every line feed ends a line
    // noted (a last line may lack one).
    assert(std::count(body.begin(), body.end(), '\n') ==
           static_cast<std::ptrdiff_t>(lineEnds.size()) - (body.empty() || body.back() == '\n' ? 0 : 1));
    assert(std::all_of(lineEnds.begin(), lineEnds.end(), [&](std::size_t end) {
        return end == body.size() || (end > 0 && end <= body.size() && body[end - 1] == '\n');
    }));
    const std::size_t lineCount =
        lineEnds.size() + ((lineEnds.empty() ? 0 : lineEnds.back()) < body.size() ? 1 : 0);
    const auto lineEnd = [&](std::size_t line) {
        return line < lineEnds.size() ? lineEnds[line] : body.size();
    };
    const auto lineStart = [&](std::size_t line) { return line == 0 ? 0 : lineEnds[line - 1]; };
    const auto blankLine = [&](std::size_t line) { return lineEnd(line) - lineStart(line) == 1; };
    std::vector<std::size_t>& folds = s.foldLines;
    if (lineEndsKnown) {
        folds.push_back(kNoLine);
    } else {
        findFolds(lineEnds, lineCount, body.size(), folds);
    }

    // Lines that need nothing done to them, or only the indentation of a
    // do/while body in front, are copied from the body in runs. The others
    // (with an insertion or a change of depth in front, a mark, or a blank
    // line behind a blank line, which folds away) are written one by one.
    std::size_t next = 0;
    std::size_t step = 0;
    std::size_t fold = 0;
    int levels = 0;
    std::size_t runStart = 0;
    std::size_t i = 0;
    // The next line with an insertion or a change of depth in front, and
    // the next line that begins with a mark.
    const auto eventLine = [&] {
        return std::min(next < placed.size() ? static_cast<std::size_t>(placed[next].first) : kNoLine,
                        step < depthSteps.size() ? static_cast<std::size_t>(depthSteps[step].first) : kNoLine);
    };
    std::size_t markLine = 0;
    const auto findMark = [&] {
        const std::size_t at = nextMark(body, lineStart(i));
        markLine = at == kNoLine ? kNoLine
                                 : static_cast<std::size_t>(
                                       std::upper_bound(lineEnds.begin(), lineEnds.end(), at) - lineEnds.begin());
    };
    findMark();
    while (i < lineCount) {
        if (markLine < i) findMark();
        while (folds[fold] < i) ++fold;
        const std::size_t stop = std::min({eventLine(), folds[fold], markLine, lineCount});
        if (i < stop) {
            if (levels > 0) {
                for (std::size_t k = i; k < stop; ++k) {
                    if (blankLine(k)) continue;
                    writer.raw(body.substr(runStart, lineStart(k) - runStart));
                    writer.indent(levels);
                    runStart = lineStart(k);
                }
            }
            writer.setBlankWritten(blankLine(stop - 1));
            i = stop;
            continue;
        }
        for (; step < depthSteps.size() && static_cast<std::size_t>(depthSteps[step].first) <= i; ++step) {
            levels += depthSteps[step].second;
        }
        const std::size_t pos = lineStart(i);
        const std::size_t end = lineEnd(i);
        writer.raw(body.substr(runStart, pos - runStart));
        for (; next < placed.size() && static_cast<std::size_t>(placed[next].first) == i; ++next) {
            writer.insertion(s.insertions[placed[next].second].second, levels - 1);
        }
        writer.line(body.substr(pos, end - pos), levels);
        runStart = end;
        ++i;
    }
    writer.raw(body.substr(runStart));
    s.text.clear();
}

}  // namespace kovrin
