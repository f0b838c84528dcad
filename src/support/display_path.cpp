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
    for (std::size_t i = start; i < out.size(); ++i) {
        const auto b = static_cast<unsigned char>(out[i]);
        if (b < 0x20 || b == 0x7F) out[i] = '?';
    }
}

}  // namespace kovrin
