#include "support/ruled_line.hpp"

namespace kovrin {

void writeDashes(int count, std::ostream& stream) {
    for (int i = 0; i < count; ++i) stream.put('-');
}

void writeRuledLine(std::string_view text, int width, std::ostream& stream) {
    writeDashes(width - static_cast<int>(text.size()) - 3, stream);
    stream << ' ' << text << " -\n";
}

}  // namespace kovrin
