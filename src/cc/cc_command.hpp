// The kovrin-cc command: compiles SALT source files into compiled Telix
// scripts.
//
//   kovrin-cc [-o OUTPUT | --output-dir=DIR] [-f] [--cp437] FILE.slt...
//   kovrin-cc --help | --version      on `out`, the only use of `out`
//
// Each source's output is OUTPUT (which names one file, so -o takes one
// source only), FILE's name in DIR, or FILE beside itself, each with its
// extension replaced by ".slc" (or ".slc" added when it has none). An
// existing output is never replaced without -f: that name is usually the
// very compiled script the source was recovered from. Nor does one run
// write one output for two sources, even with -f (shell/written_outputs.hpp:
// host.slt and host.txt both compile to host.slc; so do a/host.slt and
// b/host.slt into one DIR): the second is refused. The output is written
// whole or not at all: under a temporary name in its directory, renamed over
// the output only when every byte is written and the file is closed; with
// errors in the source nothing is written at all.
//
// The sources are compiled one after the other in the order given (on
// Windows a pattern stands for the files it matches, shell/file_arguments.hpp),
// and a source that fails stops none of the others. DIR must be an existing
// directory: it is looked at once, before the first source, and a run
// without one ends there. Every usage error ends the run before the first
// source too.
//
// With --cp437 the source's UTF-8 text is turned into code page 437 first
// (compiler/cp437.hpp); a character that code page 437 does not have is an
// error in the source.
//
// Errors go to `err`: each error in the source as GCC writes them,
// "FILE:LINE:COLUMN: error: MESSAGE" with the source line and a caret; every
// other error as one line "kovrin-cc: <path>: <what went wrong>". Warnings
// ("FILE:LINE:COLUMN: warning: MESSAGE", in source order among the errors)
// change neither the output nor the result. The result is the exit status:
// 0 when every source's output was written, 1 otherwise.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kovrin::cc {

// `args` excludes the program name.
int runCc(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kovrin::cc
