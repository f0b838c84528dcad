// processArgument: everything the tool does for one command-line argument.
//
// The argument is a file name or a wildcard pattern. When its file-name part
// has no dot, ".slc" is appended. Every file the pattern matches is decoded
// into a source file beside it (or, with an output directory, in that
// directory), with the same name and the extension "slt".
//
// Letter case: the input is opened by the name found in the directory, but
// shown (on the console and in the output's header comment) with that name
// in lower case behind the directory prefix as the user wrote it; the output
// path is made from the shown path, or from the output directory and the
// shown path's file name (output_directory.hpp).
//
// For each match, in this order: the output path is checked; an output that
// names the input file itself is refused, and so is one that this run has
// already written for another input (`written` remembers them); an existing
// output is replaced only with -o or after the user agreed at the
// prompt, and a new name typed there goes through the same checks, the
// question included. Then the input is read (failing that, nothing else
// happens for it, and no output file is created or emptied), the script is
// decoded into the output, and the output takes its name only when all of
// it was written (see OutputFile). Messages about a file that cannot be
// opened or written end with the system's reason.
//
// Returns 1 when anything failed for the argument (no match, a file that
// could not be opened, read, decoded or written, an output refused), 0
// otherwise. Declining at the prompt is not a failure. A failing match does
// not stop the others.
//
// What a run keeps from argument to argument is in `run`: directories are
// searched through its listings, which keep each one as it was read at its
// first search in the run; its decoder and input buffer keep their storage
// from script to script, so that a small script costs no allocation.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "driver/options.hpp"
#include "script/script_decoder.hpp"
#include "shell/dir_listing.hpp"
#include "shell/written_outputs.hpp"

namespace kovrin {

struct RunState {
    DirectoryListings listings;
    WrittenOutputs written;
    ScriptDecoder decoder;
    std::string inputBytes;  // the input being decoded
    // Where the overwrite question goes besides the console, if anywhere
    // (platform/question_terminal.hpp).
    std::ostream* terminal = nullptr;
};

int processArgument(const std::string& argument, const RunOptions& options, RunState& run,
                    std::istream& input, std::ostream& console);

}  // namespace kovrin
