// The command-line manners that kovrin-dis, kovrin-cc and kovrin-check share:
// their main, --help and --version on standard output, a usage error as one
// message and the usage lines, and an error about a file as one line
// "TOOL: <path>: <what went wrong>".
//
// Only the tools' shells use these (the core writes to no console), so they
// live here and not in src/support; so does the whole-or-nothing output
// file (output_file.hpp) that kovrin and kovrin-cc write through. What differs between the tools stays in
// each command: which options it takes, whether "-" alone is a file, and
// whether --help is looked for before everything else (kovrin-cc, and
// kovrin itself) or meets the options in their order (kovrin-dis,
// kovrin-check).
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kovrin::shell {

// A tool's own words.
struct ToolTexts {
    const char* name;     // "kovrin-dis": the first word of every message
    const char* usage;    // the usage lines, shown after a usage error
    const char* help;     // what --help writes
    const char* version;  // what --version writes
};

// "NAME: message", then the usage lines, on `err`; the exit status 1.
int usageError(const ToolTexts& tool, std::ostream& err, std::string_view message);

// "NAME: <path as shown>: what" on `err`.
void fileError(const ToolTexts& tool, std::ostream& err, const std::string& path, std::string_view what);

// An option the command does not take itself: --help and --version write
// their text on `out` (status 0); anything else is a usage error, "unknown
// option" (status 1).
int answerOption(const ToolTexts& tool, const std::string& option, std::ostream& out, std::ostream& err);

// The first of --help and --version anywhere among `args`, answered as
// answerOption() answers it; nothing when neither is there.
std::optional<int> answerHelpOrVersion(const ToolTexts& tool, std::span<const std::string> args,
                                       std::ostream& out);

// A tool's command: `args` without the program's name, in UTF-8; the exit
// status.
using Command = int (*)(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The whole of a tool's main: the console shows UTF-8 while the command
// runs (platform/console.hpp), which gets the command line's arguments
// (platform/command_line.hpp), standard output and standard error.
int runMain(int argc, char** argv, Command command);

}  // namespace kovrin::shell
