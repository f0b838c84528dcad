#include "support/ruled_line.hpp"

namespace kovrin {

void appendRuledLine(std::string_view text, int width, std::string& out) {
    const int dashes = width - static_cast<int>(text.size()) - 3;
    if (dashes > 0) out.append(static_cast<std::size_t>(dashes), '-');
    out += ' ';
    out += text;
    out += " -\n";
}

void writeRuledLine(std::string_view text, int width, std::ostream& stream) {
    std::string line;
    appendRuledLine(text, width, line);
    stream << line;
}

}  // namespace kovrin
