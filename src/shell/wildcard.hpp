// Wildcard matching of one file name against the last component of a
// pattern, as the directory search applies it: "*" matches any run of
// characters (the empty run included), "?" exactly one character, letters
// match without regard to case, and every other character matches only
// itself. The pattern "*.*" matches every name, with or without a dot.
//
// wildcardMatch takes names as bytes, a character being a byte and a letter
// A to Z or a to z. The same walk over other units (basicWildcardMatch)
// serves names whose characters were decoded and case-folded beforehand, as
// the Windows directory search does (shell/name_match.hpp).
#pragma once

#include <string_view>

namespace kovrin {

bool wildcardMatch(std::string_view pattern, std::string_view name);

template <typename Char>
bool basicWildcardMatch(std::basic_string_view<Char> pattern, std::basic_string_view<Char> name) {
    constexpr Char kStar = static_cast<Char>('*');
    constexpr Char kAny = static_cast<Char>('?');
    auto fold = [](Char c) {
        return (c >= static_cast<Char>('A') && c <= static_cast<Char>('Z'))
                   ? static_cast<Char>(c - static_cast<Char>('A') + static_cast<Char>('a'))
                   : c;
    };
    if (pattern.size() == 3 && pattern[0] == kStar && pattern[1] == static_cast<Char>('.') &&
        pattern[2] == kStar)
        return true;

    // What follows the last "*" has a length of its own and must match the
    // end of the name: it is compared there first. A pattern such as
    // "*.slc" then costs a few compares for every name of a directory,
    // matching or not, where the walk below would retry the tail at every
    // character of the name; the walk is left the part up to that star.
    constexpr std::size_t kNone = std::basic_string_view<Char>::npos;
    const std::size_t lastStar = pattern.rfind(kStar);
    if (lastStar != kNone) {
        const std::size_t tail = pattern.size() - lastStar - 1;
        if (tail > name.size()) return false;
        const std::size_t at = name.size() - tail;
        for (std::size_t i = 0; i < tail; ++i) {
            const Char c = pattern[lastStar + 1 + i];
            if (c != kAny && fold(c) != fold(name[at + i])) return false;
        }
        pattern = pattern.substr(0, lastStar + 1);
        name = name.substr(0, at);
        if (lastStar == 0) return true;
    }

    // Greedy walk that backtracks only to the most recent "*": each star
    // retries with one more character swallowed, so the cost stays
    // proportional to pattern length times name length.
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star = kNone;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == kStar) {
            star = p++;
            starName = n;
        } else if (p < pattern.size() && (pattern[p] == kAny || fold(pattern[p]) == fold(name[n]))) {
            ++p;
            ++n;
        } else if (star != kNone) {
            p = star + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == kStar) ++p;
    return p == pattern.size();
}

}  // namespace kovrin
