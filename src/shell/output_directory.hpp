// The directory that --output-dir names (kovrin's and kovrin-cc's): where
// every output of the run is written, under the name it would have had
// beside its input.
//
// The directory is used as the user wrote it, and an output's path is that
// text joined with the output's file name, so that the console and the
// prompt show the path the user would type. A separator is put between the
// two only where the text does not already end in one ("out" + "host.slt"
// gives out/host.slt; "out/" gives out/host.slt as well). On Windows the
// separator is "\" and a drive alone ("D:", the current directory of drive
// D) takes the name right behind it; on Linux and macOS it is "/", and a
// colon is a character of a directory name like any other.
//
// The directory must exist and be one: it is looked at once, before the
// first argument, so that a mistyped name stops the run with one message
// instead of failing every script alike. It is not made: a directory that
// did not exist is more often a typing mistake than a wish.
#pragma once

#include <string>
#include <system_error>

namespace kovrin {

// `name` (a file name without a directory) in `directory`.
std::string pathInDirectory(const std::string& directory, const std::string& name);

// No error when `directory` is an existing directory (or a link to one);
// otherwise why not (not_a_directory for anything else that exists).
std::error_code checkOutputDirectory(const std::string& directory);

}  // namespace kovrin
