#include "support/display_path.hpp"

namespace kovrin {

std::string displayPath(std::string_view path) {
    std::string shown(path);
    for (char& c : shown) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) c = '?';
    }
    return shown;
}

}  // namespace kovrin
