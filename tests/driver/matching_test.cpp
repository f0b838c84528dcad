// Patterns and names: extension completion, directory prefixes, wildcards,
// letter case, and how each match names its output file.
#include <gtest/gtest.h>

#include <map>

#include "driver/expected_text.hpp"
#include "support/temp_dir.hpp"
#include "support/tool_run.hpp"

namespace kovrin::test {
namespace {

using Files = std::map<std::string, std::string>;

TEST(Matching, TheNoMatchMessageShowsTheCompletedPattern) {
    struct Case {
        const char* argument;
        const char* shown;
    };
    const Case cases[] = {
        {"host", "host.slc"},
        {"a.b\\host", "a.b\\host.slc"},      // the dot of a directory does not count
        {"sub\\dir.v/host", "sub\\dir.v/host"},  // base name dir.v/host has a dot
        {"C:\\TEL\\*", "C:\\TEL\\*.slc"},
        {"nodir/*.*", "nodir/*.*"},
        {"x\x01y\x7F", "x?y?.slc"},          // control characters never reach the console
    };
    for (const Case& c : cases) {
        TempDir dir;
        ToolResult r = runTool(dir.path(), {c.argument}, "");
        EXPECT_EQ(r.err, console("Kovrin -- No files match " + std::string(c.shown) + ".\n", true))
            << c.argument;
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(dir.contents(), Files{});
    }
}

// On POSIX the backslash is part of the directory's name "sub\dir.v"; on
// Windows it separates two directories, sub and dir.v. Either way the
// argument names the same file, and its shown form keeps the backslash.
TEST(Matching, APatternWithADotInItsBaseNameIsTakenAsItStands) {
    TempDir dir;
    dir.write("sub\\dir.v/host", tinyScript());
    ToolResult r = runTool(dir.path(), {"sub\\dir.v/host"}, "");
    EXPECT_EQ(r.err, console(decodedLines("sub\\dir.v/host", "sub\\dir.v/host.slt"), false));
    EXPECT_EQ(r.status, 0);
#ifdef _WIN32
    EXPECT_EQ(dir.contents(), (Files{{"sub/", ""},
                                     {"sub/dir.v/", ""},
                                     {"sub/dir.v/host", tinyScript()},
                                     {"sub/dir.v/host.slt", tinySource("sub\\dir.v/host")}}));
#else
    EXPECT_EQ(dir.contents(), (Files{{"sub\\dir.v/", ""},
                                     {"sub\\dir.v/host", tinyScript()},
                                     {"sub\\dir.v/host.slt", tinySource("sub\\dir.v/host")}}));
#endif
}

TEST(Matching, FoundNamesAreShownInLowerCaseBehindThePrefixAsWritten) {
    TempDir dir;
    dir.write("HOST.SLC", tinyScript());
    dir.write("Sub/TEL.SLC", tinyScript());
    ToolResult r = runTool(dir.path(), {"host", "Sub/tel"}, "");
    EXPECT_EQ(r.err, console(decodedLines("host.slc", "host.slt") +
                                 decodedLines("Sub/tel.slc", "Sub/tel.slt"),
                             false));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.contents(), (Files{{"HOST.SLC", tinyScript()},
                                     {"host.slt", tinySource("host.slc")},
                                     {"Sub/", ""},
                                     {"Sub/TEL.SLC", tinyScript()},
                                     {"Sub/tel.slt", tinySource("Sub/tel.slc")}}));
}

TEST(Matching, WildcardsYieldEveryMatchInNameOrder) {
    TempDir dir;
    dir.write("b.slc", tinyScript());
    dir.write("A.SLC", tinyScript());
    dir.write("n.slc", "not a script");
    dir.write("c.txt", "text");
    dir.write(".h.slc", tinyScript());
    dir.makeDirectory("d.slc");
    ToolResult r = runTool(dir.path(), {"*"}, "");
    EXPECT_EQ(r.err, console(decodedLines("a.slc", "a.slt") + decodedLines("b.slc", "b.slt") +
                                 invalidLines("n.slc", "n.slt"),
                             true));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(dir.contents(), (Files{{".h.slc", tinyScript()},
                                     {"A.SLC", tinyScript()},
                                     {"a.slt", tinySource("a.slc")},
                                     {"b.slc", tinyScript()},
                                     {"b.slt", tinySource("b.slc")},
                                     {"c.txt", "text"},
                                     {"d.slc/", ""},
                                     {"n.slc", "not a script"},
                                     {"n.slt", headerComment("n.slc")}}));
}

TEST(Matching, StarDotStarTakesEveryFileAndRejectsWhatIsNoScript) {
    TempDir dir;
    dir.write("k.slc", tinyScript());
    dir.write("notes", "short");
    ToolResult r = runTool(dir.path(), {"*.*"}, "");
    EXPECT_EQ(r.err, console(decodedLines("k.slc", "k.slt") + invalidLines("notes", "notes.slt"),
                             true));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(dir.contents(), (Files{{"k.slc", tinyScript()},
                                     {"k.slt", tinySource("k.slc")},
                                     {"notes", "short"},
                                     {"notes.slt", headerComment("notes")}}));
}

// A directory is read at its first search in the run: what the run writes
// into it does not join later arguments, whether they are patterns or names.
TEST(Matching, LaterArgumentsSeeTheDirectoryAsTheRunFirstReadIt) {
    TempDir dir;
    dir.write("HOST.SLC", tinyScript());
    dir.write("Sub/TEL.SLC", tinyScript());
    ToolResult r =
        runTool(dir.path(), {"-o", "host", "*.slt", "host.slt", "HOST", "Sub/*", "Sub/tel.slt"}, "");
    EXPECT_EQ(r.err, console(decodedLines("host.slc", "host.slt") +
                                 "Kovrin -- No files match *.slt.\n"
                                 "Kovrin -- No files match host.slt.\n" +
                                 decodedLines("host.slc", "host.slt") +
                                 decodedLines("Sub/tel.slc", "Sub/tel.slt") +
                                 "Kovrin -- No files match Sub/tel.slt.\n",
                             true));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(dir.contents(), (Files{{"HOST.SLC", tinyScript()},
                                     {"host.slt", tinySource("host.slc")},
                                     {"Sub/", ""},
                                     {"Sub/TEL.SLC", tinyScript()},
                                     {"Sub/tel.slt", tinySource("Sub/tel.slc")}}));
}

TEST(Matching, OutputNaming) {
    struct Case {
        const char* file;
        const char* argument;
        const char* shown;
        const char* output;
    };
    const Case cases[] = {
        {"x.a.slc", "x.a.slc", "x.a.slc", "x.a.slt"},
        {"x", "*.*", "x", "x.slt"},
        {"Host.Slc", "h?st", "host.slc", "host.slt"},
#ifndef _WIN32
        // Windows names cannot end in a dot or hold control characters.
        {"x.", "x.", "x.", "x.slt"},
        {"a\tb.slc", "a*", "a\tb.slc", "a\tb.slt"},
#endif
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write(c.file, tinyScript());
        ToolResult r = runTool(dir.path(), {c.argument}, "");
        // Paths on the console and in the header comment show control
        // characters as "?"; the file itself keeps its name.
        std::string shown = c.shown, output = c.output;
        for (std::string* s : {&shown, &output}) {
            for (char& ch : *s) ch = ch == '\t' ? '?' : ch;
        }
        EXPECT_EQ(r.err, console(decodedLines(shown, output), false)) << c.file;
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(dir.contents(), (Files{{c.file, tinyScript()}, {c.output, tinySource(shown)}}))
            << c.file;
    }
}

#ifdef _WIN32
// Windows' own forms of a directory part: a drive with a folder behind it or
// without one (C:Sub is Sub in the current folder of drive C), backslashes
// and slashes mixed, and folders named in another letter case. The shown
// path keeps the directory part as it was written.
TEST(Matching, DrivesAndBothSeparatorsOnWindows) {
    TempDir dir;
    dir.write("Sub/k.slc", tinyScript());
    const std::string drive = utf8String(dir.path().root_name());
    const std::string top = utf8String(dir.path());
    struct Case {
        std::string argument;
        std::string shown;
    };
    const Case cases[] = {
        {drive + "Sub\\k", drive + "Sub\\k.slc"},
        {drive + "sub/K*", drive + "sub/k.slc"},
        {top + "\\SUB/k.SLC", top + "\\SUB/k.slc"},
        {drive + "*", ""},  // the current folder holds no script
    };
    for (const Case& c : cases) {
        ToolResult r = runTool(dir.path(), {"-o", c.argument}, "");
        if (c.shown.empty()) {
            EXPECT_EQ(r.err, console("Kovrin -- No files match " + c.argument + ".slc.\n", true));
            EXPECT_EQ(r.status, 1);
            continue;
        }
        const std::string output = c.shown.substr(0, c.shown.size() - 3) + "slt";
        EXPECT_EQ(r.err, console(decodedLines(c.shown, output), false)) << c.argument;
        EXPECT_EQ(r.status, 0) << c.argument;
        EXPECT_EQ(dir.contents(), (Files{{"Sub/", ""},
                                         {"Sub/k.slc", tinyScript()},
                                         {"Sub/k.slt", tinySource(c.shown)}}))
            << c.argument;
    }
}
#endif

}  // namespace
}  // namespace kovrin::test
