// The option scan. The tool has one option, "-o" or "/o" in any letter case,
// which replaces existing output files without asking. It may stand anywhere
// on the command line and be given any number of times; every other argument
// is a file name or pattern, including one that begins with "-" or "/".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kovrin {

// Removes every option entry from `args` (the program name included in the
// scan), keeping the other entries in their order at the front, and sets
// `overwriteAll` when an option was seen. Returns the number of entries kept;
// `args` is cut to that size.
std::size_t scanOptions(std::vector<std::string>& args, bool& overwriteAll);

}  // namespace kovrin
