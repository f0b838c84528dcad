#include "support/display_path.hpp"

namespace kovrin {

std::string displayPath(std::string_view path) {
    std::string shown;
    appendDisplayPath(path, shown);
    return shown;
}

void appendDisplayPath(std::string_view path, std::string& out) {
    const std::size_t start = out.size();
    out += path;
    // Through pointers fixed beforehand: a store of a char may change
    // anything, the string's own size included, so a loop over out[i]
    // loaded the string anew for every byte.
    for (char *at = out.data() + start, *end = out.data() + out.size(); at != end; ++at) {
        const auto b = static_cast<unsigned char>(*at);
        if (b < 0x20 || b == 0x7F) *at = '?';
    }
}

}  // namespace kovrin
