// Paths as the tool shows them: in console messages and in the header comment
// of a generated file every control character (0x00 to 0x1F and 0x7F) of a
// path is shown as "?", so that a file name can never end a comment line or
// move the cursor.
#pragma once

#include <string>
#include <string_view>

namespace kovrin {

std::string displayPath(std::string_view path);
// The same appended to `out`.
void appendDisplayPath(std::string_view path, std::string& out);

}  // namespace kovrin
