#include "support/path_text.hpp"

namespace kovrin {

namespace {

constexpr std::string_view kSeparators = "\\/:";

// Position just behind the directory part, 0 when there is none. A loop of
// its own: find_last_of looks every character up in the set with a call of
// memchr, which made this a few hundred instructions for every output name
// of a batch.
std::size_t fileNameStart(std::string_view path) {
    for (std::size_t i = path.size(); i != 0; --i) {
        const char c = path[i - 1];
        if (c == '\\' || c == '/' || c == ':') return i;
    }
    return 0;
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
    std::string result;
    changeExtension(path, extension, result);
    return result;
}

void changeExtension(std::string_view path, std::string_view extension, std::string& result) {
    std::size_t nameStart = fileNameStart(path);
    std::size_t dot = path.rfind('.');
    if (dot != std::string_view::npos && dot >= nameStart) {
        result.assign(path.substr(0, dot + 1));
    } else {
        result.assign(path);
        result += '.';
    }
    result += extension;
}

void lowercaseInPlace(std::string& text, std::size_t from) {
    // Through pointers fixed beforehand (a store of a char may change the
    // string's own fields, which a loop over text[i] then loads again).
    if (from >= text.size()) return;
    for (char *at = text.data() + from, *end = text.data() + text.size(); at != end; ++at) {
        if (*at >= 'A' && *at <= 'Z') *at = static_cast<char>(*at - 'A' + 'a');
    }
}

void trimRight(std::string& text) {
    std::size_t keep = text.find_last_not_of(" \t\n\v\f\r");
    text.erase(keep == std::string::npos ? 0 : keep + 1);
}

}  // namespace kovrin
