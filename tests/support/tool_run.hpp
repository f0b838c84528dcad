// Runs a built executable (kovrin, kovrin-dis) as a user would: in a given
// working directory, with given arguments and standard input, capturing its
// standard output, standard error and exit status apart.
//
// On Windows the programs write both streams in text mode, each line feed
// as CR LF. The captured streams are turned back into what the program
// wrote (fromTextMode in temp_dir.hpp), so that a test compares the same whole text on
// every platform; a line feed that came without its CR stays visible as
// kBareLineFeed and makes the comparison fail, since it means the program
// wrote that stream in binary mode. Arguments are given in UTF-8 and reach
// the program as the wide command line Windows has.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kovrin::test {

struct ToolResult {
    int status = -1;   // exit status; -1 when the process did not exit normally
    std::string out;   // everything written to standard output
    std::string err;   // everything written to standard error
    // Set when the run was asked to drop privileges and could not; the
    // process did not run the tool then.
    bool privilegesKept = false;
};

// `args` excludes the program name. With `unprivileged`, a run started by
// root drops to the unprivileged user nobody (uid and gid 65534) first, so
// that file permissions apply to it; the working directory and the files the
// run must reach have to allow that user in. (On Windows the run keeps the
// test's own rights: the tests that need the drop skip there.)
ToolResult runProgram(const std::filesystem::path& executable,
                      const std::filesystem::path& workDir, const std::vector<std::string>& args,
                      const std::string& stdinText, bool unprivileged = false);

// runProgram of the built kovrin.
ToolResult runTool(const std::filesystem::path& workDir, const std::vector<std::string>& args,
                   const std::string& stdinText, bool unprivileged = false);

}  // namespace kovrin::test
