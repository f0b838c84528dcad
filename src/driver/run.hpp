// runKovrin: one whole run of the tool, from the banner to the exit status.
//
// `args` is the command line with the program name first. The banner (two
// ruled lines and an empty line) is written, the option "-o" / "/o" is taken
// out, and every remaining argument is processed in command-line order; a
// failing argument does not stop the others. Each directory is read once
// for the run, at the first argument that searches it. The run ends with "\r    \n"
// (which blanks out the last progress figure on the console line) and
// "There were errors.\n" or "No errors.\n".
//
// Without a file argument only the banner and the usage line are written.
// Every message goes to `console`; answers to the overwrite prompt are read
// from `input`. Returns the exit status: 0 when every argument succeeded,
// 1 otherwise and for the usage error.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace kovrin {

int runKovrin(std::vector<std::string> args, std::istream& input, std::ostream& console);

}  // namespace kovrin
