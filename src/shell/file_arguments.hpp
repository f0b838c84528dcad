// fileArguments: the files that the file arguments of kovrin-dis, kovrin-cc
// and kovrin-check name.
//
// On Windows no shell expands "*" and "?": a program gets them as they were
// typed, and "kovrin-dis *.slc" would look for a file of that name. There
// every argument that holds either is searched as kovrin searches its
// patterns (dir_search.hpp): letters in either case, regular files only, in
// name order, each directory read once for the command line. No ".slc" is
// added: that is how kovrin names its inputs, not how it matches them.
//
// On Linux and macOS the shell has already expanded what the user meant as
// a pattern. What still holds "*" there is a name: one the user quoted, or
// a pattern the shell left as it was because nothing matched it. Searching
// it again would make "kovrin-dis 'a*.slc'" list other files than the one
// named, so the arguments are taken as they are.
//
// A pattern that matches nothing keeps its place among the files, marked,
// so that the tool reports "TOOL: PATTERN: no files match" where it reports
// any other file it cannot read, and counts it as a file, as the shell's
// expansion would have left it. The arguments are options-free: each
// command takes its options out first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/path_look.hpp"

namespace kovrin::shell {

struct FileArgument {
    std::string path;        // a file as named or found, or a pattern that matched nothing
    bool unmatched = false;  // `path` is a pattern that matched nothing
};

// True where the tools search patterns themselves (Windows).
#ifdef _WIN32
inline constexpr bool kSearchPatterns = true;
#else
inline constexpr bool kSearchPatterns = false;
#endif

// `names` in order, each pattern among them (with `searchPatterns`)
// replaced by the files it matches.
std::vector<FileArgument> fileArguments(const std::vector<std::string>& names,
                                        bool searchPatterns = kSearchPatterns);

// The whole file, or false with `reason` saying why not, in the words of
// the tool's file errors (fileError): "no files match" for a pattern that
// matched nothing, else the system's reason. With `identity`, also the
// identity of the file read (shell/whole_file.hpp).
bool readFileArgument(const FileArgument& file, std::vector<std::uint8_t>& bytes, std::string& reason);
bool readFileArgument(const FileArgument& file, std::string& text, std::string& reason,
                      platform::FileIdentity* identity = nullptr);

}  // namespace kovrin::shell
