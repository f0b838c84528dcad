// processArgument: everything the tool does for one command-line argument.
//
// The argument is a file name or a wildcard pattern. When its file-name part
// has no dot, ".slc" is appended. Every file the pattern matches is decoded
// into a source file beside it, with the same name and the extension "slt".
//
// Letter case: the input is opened by the name found in the directory, but
// shown (on the console and in the output's header comment) with that name
// in lower case behind the directory prefix as the user wrote it; the output
// path is made from the shown path.
//
// For each match, in this order: the input is opened (failing that, nothing
// else happens for it, and no output file is created or emptied); an output
// path that names the input file itself is refused; an existing output file
// is replaced only with overwriteAll or after the user agreed (or named
// another output) at the prompt; then the output is opened, the script is
// decoded into it, and the output is closed and checked for a failed write.
//
// Returns 1 when anything failed for the argument (no match, a file that
// could not be opened, read, decoded or written), 0 otherwise. Declining at
// the prompt is not a failure. A failing match does not stop the others.
//
// Directories are searched through `listings`, which keeps each one as it
// was read at its first search in the run.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "driver/dir_listing.hpp"

namespace kovrin {

int processArgument(const std::string& argument, bool overwriteAll, DirectoryListings& listings,
                    std::istream& input, std::ostream& console);

}  // namespace kovrin
