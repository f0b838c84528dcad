// The tool run on what a command line can name besides compiled scripts,
// and on outputs that cannot be written whole: each has one defined result,
// counted as a failure where it is one, and never a success for an output
// that was not written completely.
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "driver/expected_text.hpp"
#include "support/temp_dir.hpp"
#include "support/tool_run.hpp"
#include "limits/script_generators.hpp"
#include "script/decompile.hpp"

namespace kovrin::test {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

#ifndef _WIN32
std::string asText(const test::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
#endif

// The names in a directory (its contents are not read: one may be a pipe).
std::vector<std::string> names(const fs::path& dir) {
    std::vector<std::string> result;
    for (const auto& entry : fs::directory_iterator(dir)) result.push_back(utf8String(entry.path().filename()));
    std::sort(result.begin(), result.end());
    return result;
}

// Directories, devices and pipes are not files to decode: a pattern that
// names only such things matches nothing, and nothing is read from them
// (a pipe with no writer or /dev/zero would otherwise never end). Windows'
// devices have reserved names that no directory lists (NUL, CON); pipes and
// links to devices cannot be made there without privileges.
TEST(HostileFiles, DirectoriesDevicesAndPipesMatchNothing) {
    TempDir dir;
    dir.makeDirectory("sub.slc");
    struct Case {
        std::string argument;
        std::string pattern;
    };
#ifdef _WIN32
    const Case cases[] = {
        {"sub.slc", "sub.slc"}, {"sub", "sub.slc"}, {"nul", "nul.slc"}, {"CON.", "CON."},
        {"nul.slc", "nul.slc"},
    };
    const std::vector<std::string> left = {"real.slc", "real.slt", "sub.slc"};
#else
    fs::create_symlink("/dev/zero", dir.path() / "zero.slc");
    ASSERT_EQ(mkfifo((dir.path() / "pipe.slc").c_str(), 0644), 0);
    const Case cases[] = {
        {"sub.slc", "sub.slc"},   {"sub", "sub.slc"},          {"zero", "zero.slc"},
        {"pipe.slc", "pipe.slc"}, {"/dev/null", "/dev/null.slc"}, {"/dev/zero.", "/dev/zero."},
    };
    const std::vector<std::string> left = {"pipe.slc", "real.slc", "real.slt", "sub.slc", "zero.slc"};
#endif
    for (const Case& c : cases) {
        ToolResult r = runTool(dir.path(), {"-o", c.argument}, "");
        EXPECT_EQ(r.err, console("Kovrin -- No files match " + c.pattern + ".\n", true)) << c.argument;
        EXPECT_EQ(r.status, 1) << c.argument;
    }
    // Only regular files among several matches are decoded.
    dir.write("real.slc", tinyScript());
    ToolResult r = runTool(dir.path(), {"-o", "*"}, "");
    EXPECT_EQ(r.err, console(decodedLines("real.slc", "real.slt"), false));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(names(dir.path()), left);
    EXPECT_EQ(readOutput(dir.path() / "real.slt"), tinySource("real.slc"));
}

// An empty file is no compiled script: its output holds the header comment
// alone, and the run fails.
TEST(HostileFiles, AnEmptyFile) {
    TempDir dir;
    dir.write("e.slc", "");
    ToolResult r = runTool(dir.path(), {"e"}, "");
    EXPECT_EQ(r.err, console(invalidLines("e.slc", "e.slt"), true));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(dir.contents(), (Files{{"e.slc", ""}, {"e.slt", headerComment("e.slc")}}));
}

// A directory the user may not write to: the output cannot be opened, and
// no file appears. Root writes anywhere, so the run drops to an ordinary
// user where it can.
TEST(HostileFiles, AReadOnlyOutputDirectory) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows ignores the read-only attribute of a directory; "
                    "OutputFiles covers a read-only output file there";
#else
    TempDir dir;
    dir.write("k.slc", tinyScript());
    fs::permissions(dir.path(), fs::perms(0555));
    ToolResult r = runTool(dir.path(), {"k"}, "", true);
    fs::permissions(dir.path(), fs::perms(0755));
    if (r.privilegesKept) GTEST_SKIP() << "cannot run the tool without root's privileges here";
    if (geteuid() != 0 && access(dir.path().c_str(), W_OK) == 0) GTEST_SKIP() << "permissions not enforced";
    EXPECT_EQ(r.err, console("Kovrin -- Can't open output file k.slt: Permission denied.\n", true));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(dir.contents(), (Files{{"k.slc", tinyScript()}}));
#endif
}

// An output that leads to a full device, replaced with -o: the text cannot
// be written, which is a failure named by the output's path. The larger
// script fills the stream's buffer many times over before the end.
TEST(HostileFiles, AnOutputOnAFullDevice) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no device that is always full";
#else
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
    const std::string scripts[] = {tinyScript(), asText(test::realisticScript(20000, 5))};
    for (const std::string& script : scripts) {
        TempDir dir;
        dir.write("k.slc", script);
        fs::create_symlink("/dev/full", dir.path() / "k.slt");
        ToolResult r = runTool(dir.path(), {"-o", "k"}, "");
        EXPECT_EQ(r.status, 1) << script.size();
        if (script == tinyScript()) {
            EXPECT_EQ(r.err, console(decodedLines("k.slc", "k.slt") +
                                         "Kovrin -- Can't write output file k.slt: No space left on device.\n",
                                     true));
            continue;
        }
        const std::string tail = "Kovrin -- Can't write output file k.slt: No space left on device.\n" + summary(true);
        ASSERT_GE(r.err.size(), tail.size());
        EXPECT_EQ(r.err.substr(r.err.size() - tail.size()), tail) << script.size();
        EXPECT_EQ(r.err.find("No errors"), std::string::npos);
    }
#endif
}

// The disk fills up part way through the output: the run is limited to a
// file size of 4 KB (with the signal for passing it ignored, so that the
// write fails instead), and the output of a larger script does not fit. The
// source file the output would have replaced is left as it was, or, where
// there was none, no file is left at all (no partial one, no temporary
// one); the failure is named with the system's reason, and the run fails.
TEST(HostileFiles, TheDiskFillsUpPartWay) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no limit on the size of the files a process writes";
#else
    const test::Bytes script = test::realisticScript(20000, 6);
    const std::string decoding = decompile(script, "k.slc", "k.slt").messages;
    const std::string earlierSources[] = {"old\n", ""};
    for (const std::string& earlier : earlierSources) {
        TempDir dir;
        dir.write("k.slc", asText(script));
        if (!earlier.empty()) dir.write("k.slt", earlier);
        const fs::path errFile = dir.path() / "stderr.txt";

        const std::string exe = KOVRIN_EXE;
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int in = open("/dev/null", O_RDONLY);
            if (err < 0 || in < 0 || chdir(dir.path().c_str()) != 0) _exit(127);
            dup2(in, 0);
            dup2(err, 2);
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &limit);
            execl(exe.c_str(), exe.c_str(), "-o", "k", static_cast<char*>(nullptr));
            _exit(127);
        }
        int wstatus = 0;
        ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
        ASSERT_TRUE(WIFEXITED(wstatus));
        EXPECT_EQ(WEXITSTATUS(wstatus), 1);
        EXPECT_EQ(readFile(errFile),
                  console(decoding + "Kovrin -- Can't write output file k.slt: File too large.\n", true));
        Files expected{{"k.slc", asText(script)}, {"stderr.txt", readFile(errFile)}};
        if (!earlier.empty()) expected["k.slt"] = earlier;
        EXPECT_EQ(dir.contents(), expected);
    }
#endif
}

}  // namespace
}  // namespace kovrin::test
