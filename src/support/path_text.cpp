#include "support/path_text.hpp"

namespace kovrin {

namespace {

constexpr std::string_view kSeparators = "\\/:";

// Position just behind the directory part, 0 when there is none.
std::size_t fileNameStart(std::string_view path) {
    std::size_t last = path.find_last_of(kSeparators);
    return last == std::string_view::npos ? 0 : last + 1;
}

}  // namespace

std::string baseName(std::string_view path) {
    for (char separator : kSeparators) {
        std::size_t last = path.rfind(separator);
        if (last != std::string_view::npos) return std::string(path.substr(last + 1));
    }
    return std::string(path);
}

std::string directoryPrefix(std::string_view path) {
    return std::string(path.substr(0, fileNameStart(path)));
}

std::string_view fileNamePart(std::string_view path) { return path.substr(fileNameStart(path)); }

std::string changeExtension(std::string_view path, std::string_view extension) {
    std::size_t nameStart = fileNameStart(path);
    std::size_t dot = path.rfind('.');
    std::string result;
    if (dot != std::string_view::npos && dot >= nameStart) {
        result.assign(path.substr(0, dot + 1));
    } else {
        result.assign(path);
        result += '.';
    }
    result += extension;
    return result;
}

void lowercaseInPlace(std::string& text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
}

void trimRight(std::string& text) {
    std::size_t keep = text.find_last_not_of(" \t\n\v\f\r");
    text.erase(keep == std::string::npos ? 0 : keep + 1);
}

}  // namespace kovrin
