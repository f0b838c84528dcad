// Writing a finished function: the header line, which needs the parameter
// list found while decoding, then the buffered body lines, with the texts
// recorded for later placement (do lines, labels of backward gotos) put in
// front of their lines and do/while bodies indented one level deeper. Runs
// of blank lines are written as one.
#include <algorithm>
#include <string_view>

#include "decoder/function_decoder.hpp"

namespace kovrin {

namespace {

class FunctionWriter {
public:
    explicit FunctionWriter(std::string& out) : out_(out) {}

    void line(std::string_view text, int levels) {
        if (text.size() > 1) appendLevels(levels);
        if (text.size() == 1) {
            if (!blankWritten_) out_ += text;
            blankWritten_ = true;
        } else {
            out_ += text;
            blankWritten_ = false;
        }
    }

    // An inserted text, line by line, with `levels` extra levels; a label
    // line (ending in ':') stays at the start of its line.
    void insertion(std::string_view text, int levels) {
        while (!text.empty()) {
            const std::size_t feed = text.find('\n');
            const std::string_view part = text.substr(0, feed);
            text = feed == std::string_view::npos ? std::string_view() : text.substr(feed + 1);
            if (!part.empty()) {
                if (part.back() != ':') appendLevels(levels);
                out_ += part;
                out_ += '\n';
                blankWritten_ = false;
            } else {
                if (!blankWritten_) out_ += '\n';
                blankWritten_ = true;
            }
        }
    }

private:
    void appendLevels(int levels) {
        for (int i = 0; i < levels; ++i) out_ += "  ";
    }

    std::string& out_;
    bool blankWritten_ = false;
};

}  // namespace

void FunctionDecoder::writeFunctionText() {
    FunctionState& s = state_;
    std::string text;
    text.reserve(s.body.size() + s.body.size() / 4 + 64);

    text += context_->functionName;
    text += '(';
    for (std::size_t i = 0; i < s.paramNames.size(); ++i) {
        text += i == 0 ? " " : ", ";
        text += s.paramTypes[i].empty() ? "int" : s.paramTypes[i];
        text += ' ';
        text += s.paramNames[i];
    }
    if (!s.paramNames.empty()) text += ' ';
    text += ")\n{\n";

    // Split the body into lines; a line keeps its line feed.
    std::vector<std::string_view> lines;
    {
        std::string_view rest = s.body;
        while (!rest.empty()) {
            const std::size_t feed = rest.find('\n');
            const std::size_t len = feed == std::string_view::npos ? rest.size() : feed + 1;
            lines.push_back(rest.substr(0, len));
            rest.remove_prefix(len);
        }
    }
    const int lineCount = static_cast<int>(lines.size());

    // depth[i]: the number of do/while bodies that line i lies in.
    std::vector<int> depth(static_cast<std::size_t>(lineCount) + 1, 0);
    for (const auto& [first, end] : s.doRanges) {
        const int lo = std::max(first, 0);
        const int hi = std::min(end, lineCount);
        if (lo < hi) {
            depth[static_cast<std::size_t>(lo)] += 1;
            depth[static_cast<std::size_t>(hi)] -= 1;
        }
    }
    for (int i = 1; i <= lineCount; ++i) depth[static_cast<std::size_t>(i)] += depth[static_cast<std::size_t>(i - 1)];

    // Insertions by the line they stand in front of, in recording order.
    std::vector<std::pair<int, std::size_t>> placed;
    placed.reserve(s.insertions.size());
    for (std::size_t k = 0; k < s.insertions.size(); ++k) {
        if (const int* line = s.lineAt.lookup(s.insertions[k].first)) {
            if (*line >= 0 && *line < lineCount) placed.emplace_back(*line, k);
        }
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    FunctionWriter writer(text);
    std::size_t next = 0;
    for (int i = 0; i < lineCount; ++i) {
        const int levels = depth[static_cast<std::size_t>(i)];
        for (; next < placed.size() && placed[next].first == i; ++next) {
            writer.insertion(s.insertions[placed[next].second].second, levels - 1);
        }
        writer.line(lines[static_cast<std::size_t>(i)], levels);
    }

    context_->out.write(text.data(), static_cast<std::streamsize>(text.size()));
    s.body.clear();
}

}  // namespace kovrin
