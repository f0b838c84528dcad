// Wildcard matching of one file name against the last component of a
// pattern, as the directory search applies it: "*" matches any run of
// characters (the empty run included), "?" exactly one character, letters
// match without regard to case, and every other character matches only
// itself. The pattern "*.*" matches every name, with or without a dot.
#pragma once

#include <string_view>

namespace kovrin {

bool wildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace kovrin
