#include "shell/name_match.hpp"

#include "shell/wildcard.hpp"
#include "support/path_text.hpp"

#ifdef _WIN32
#include <windows.h>

#include <string>

#include "platform/file_names.hpp"
#endif

namespace kovrin {

#ifdef _WIN32

namespace {

std::wstring upperWide(std::string_view utf8) {
    std::wstring wide = platform::pathFromName(utf8).native();
    if (!wide.empty()) {
        const int size = static_cast<int>(wide.size());
        std::wstring upper(wide.size(), L'\0');
        if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), size, upper.data(),
                          size, nullptr, nullptr, 0) == size)
            wide = std::move(upper);
    }
    return wide;
}

}  // namespace

std::string nameKey(std::string_view name) {
    return platform::nameFromPath(std::filesystem::path(upperWide(name)));
}

void appendNameKey(std::string_view name, std::string& key) { key += nameKey(name); }

// UTF-16 surrogate pairs are joined into one character, so that "?" stands
// for the whole of it.
std::u32string foldedName(std::string_view utf8) {
    const std::wstring wide = upperWide(utf8);
    std::u32string chars;
    chars.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char32_t unit = static_cast<char16_t>(wide[i]);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < wide.size()) {
            const char32_t low = static_cast<char16_t>(wide[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                chars.push_back(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        chars.push_back(unit);
    }
    return chars;
}

bool entryNameMatches(std::string_view patternComponent, std::string_view entryName) {
    const std::u32string pattern = foldedName(patternComponent);
    const std::u32string name = foldedName(entryName);
    return basicWildcardMatch(std::u32string_view(pattern), std::u32string_view(name));
}

#else

bool entryNameMatches(std::string_view patternComponent, std::string_view entryName) {
    return wildcardMatch(patternComponent, entryName);
}

std::string nameKey(std::string_view name) {
    std::string key;
    appendNameKey(name, key);
    return key;
}

void appendNameKey(std::string_view name, std::string& key) {
    const std::size_t from = key.size();
    key += name;
    lowercaseInPlace(key, from);
}

#endif

}  // namespace kovrin
