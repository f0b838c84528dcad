// Whether a directory entry's name matches the last component of a pattern,
// in the way of the file system the tool runs on.
//
// On POSIX a name is bytes: wildcardMatch decides, "?" being one byte and
// only A to Z folded to a to z, since nothing says which encoding the bytes
// are in.
//
// On Windows a name is Unicode and the file system ignores letter case for
// every script, so both the pattern component and the entry name (UTF-8,
// see platform/file_names.hpp) are decoded into characters and upper-cased
// by the system's own mapping (LCMapStringEx with the invariant locale):
// "?" is then one character, as in "caf?.slc" for "café.slc", and
// "CAFÉ.SLC" or "ΑΡΧΕΙΟ.SLC" name what the directory holds as "café.slc"
// or "αρχειο.slc", as they would in any other Windows program.
#pragma once

#include <string>
#include <string_view>

namespace kovrin {

bool entryNameMatches(std::string_view patternComponent, std::string_view entryName);

// A key that two names the file system takes for one share: the name with
// A to Z lower-cased on POSIX, upper-cased as Windows folds names there.
std::string nameKey(std::string_view name);
// The same key put at the end of `key`, whose storage serves again.
void appendNameKey(std::string_view name, std::string& key);

#ifdef _WIN32
// The characters of a UTF-8 name, upper-cased as Windows folds names: two
// names that the file system takes for one fold alike.
std::u32string foldedName(std::string_view name);
#endif

}  // namespace kovrin
