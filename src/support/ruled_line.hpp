// Ruled lines: a text right-aligned behind a leader of dashes and followed by
// " -". The console banner uses a width of 79, the first line of every
// generated source file a width of 76.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace kovrin {

// Writes width - n - 3 dashes (none when that is not positive) for a text of
// n characters, then " text -" and a line feed. A text that fits gives a line
// of exactly `width` characters before the line feed.
void writeRuledLine(std::string_view text, int width, std::ostream& stream);
// The same line appended to `out`.
void appendRuledLine(std::string_view text, int width, std::string& out);

}  // namespace kovrin
