// The command line as the tools' drivers take it: one std::string an
// argument, the program name first.
//
// On POSIX that is argv as it is. On Windows argv holds the arguments in the
// ANSI code page, where a name such as "café" or "файл" may already have
// lost its letters; the arguments are taken from the wide command line
// instead (GetCommandLineW, split into arguments as CommandLineToArgvW
// splits it, by the quoting rules C programs use) and converted to UTF-8, the form platform/file_names.hpp opens files by.
// Wildcards are not expanded there either: the tools search directories
// themselves.
#pragma once

#include <string>
#include <vector>

namespace kovrin::platform {

std::vector<std::string> commandLineArguments(int argc, char** argv);

}  // namespace kovrin::platform
