// The companion tools' file arguments: a pattern is searched where no shell
// expands it (Windows), with kovrin's rules, and a pattern that matches
// nothing is reported in its place, as a file that cannot be read is.
#include "shell/file_arguments.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/hi_script.hpp"
#include "support/temp_dir.hpp"
#include "support/tool_run.hpp"

namespace kovrin::shell {
namespace {

using test::TempDir;
using test::ToolResult;

const std::string& kScript = test::kHiScript;
const std::string kSource = "main()\n{\n  prints( \"Hi\" );\n}\n";

std::string shown(const std::vector<FileArgument>& files) {
    std::string text;
    for (const FileArgument& file : files) text += (file.unmatched ? "unmatched " : "") + file.path + ";";
    return text;
}

TEST(FileArguments, PatternsAreSearchedWithKovrinsRulesWhereAsked) {
    TempDir dir;
    for (const char* name : {"b.slc", "A.SLC", "a2.slc", "c.txt", ".hidden.slc", "sub/x.slc"}) {
        dir.write(name, "x");
    }
    dir.makeDirectory("d.slc");
    const std::string root = test::utf8String(dir.path()) + "/";
    struct Case {
        std::vector<std::string> names;
        std::string searched;  // with the search
        std::string asGiven;   // without it
    };
    const std::vector<Case> cases = {
        // Letters in either case, name order, regular files only (not d.slc),
        // no hidden names unless the pattern begins with a dot.
        {{"*.slc"}, "A.SLC;a2.slc;b.slc;", "*.slc;"},
        {{"?.SlC", "c.txt"}, "A.SLC;b.slc;c.txt;", "?.SlC;c.txt;"},
        {{".*"}, ".hidden.slc;", ".*;"},
        // A pattern keeps its place, matched or not; no .slc is added.
        {{"b.slc", "x*", "a*"}, "b.slc;unmatched x*;A.SLC;a2.slc;", "b.slc;x*;a*;"},
        {{"sub/*"}, "sub/x.slc;", "sub/*;"},
        {{"missing.slc", "nodir/*"}, "missing.slc;unmatched nodir/*;", "missing.slc;nodir/*;"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        for (const std::string& name : c.names) names.push_back(root + name);
        std::string searched = shown(fileArguments(names, true));
        std::string asGiven = shown(fileArguments(names, false));
        for (std::string* text : {&searched, &asGiven}) {
            for (std::size_t at = text->find(root); at != std::string::npos; at = text->find(root)) {
                text->erase(at, root.size());
            }
        }
        EXPECT_EQ(searched, c.searched) << c.names.front();
        EXPECT_EQ(asGiven, c.asGiven) << c.names.front();
    }
}

TEST(FileArguments, AnUnmatchedPatternIsReportedAsAFileThatCannotBeRead) {
    TempDir dir;
    dir.write("hi.slc", kScript);
    std::vector<std::uint8_t> bytes;
    std::string reason;
    EXPECT_FALSE(readFileArgument({"h*.slc", true}, bytes, reason));
    EXPECT_EQ(reason, "no files match");
    std::string text;
    EXPECT_FALSE(readFileArgument({"missing.slt", false}, text, reason));
    EXPECT_EQ(reason, "No such file or directory");
    EXPECT_TRUE(readFileArgument({test::utf8String(dir.path() / "hi.slc"), false}, bytes, reason));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), kScript);
}

// Each tool as a user runs it. On Windows the tool searches the pattern; on
// Linux and macOS a pattern that reaches the tool is a name (the shell
// expands patterns there), here one that names no file.
TEST(FileArguments, EveryToolTakesPatternsWhereNoShellExpandsThem) {
    TempDir dir;
    dir.write("HI.SLC", kScript);
    dir.write("ho.slc", kScript);
    dir.write("hi.slt", kSource);
    dir.write("src/a.slt", kSource);
    dir.write("src/b.slt", kSource);
    const auto run = [&](const char* tool, const std::vector<std::string>& args) {
        return test::runProgram(tool, dir.path(), args, "");
    };

    const ToolResult check = run(KOVRIN_CHECK_EXE, {"h*.slc", "x?.slc"});
    EXPECT_EQ(check.status, 1);
    const ToolResult listed = run(KOVRIN_DIS_EXE, {"h?.slc", "*.none"});
    EXPECT_EQ(listed.status, 1);
    const ToolResult compiled = run(KOVRIN_CC_EXE, {"-o", "out.slc", "*.SLT"});
    const ToolResult several = run(KOVRIN_CC_EXE, {"src/*.slt", "x?.slt"});
    EXPECT_EQ(several.status, 1);
    const ToolResult two = run(KOVRIN_CC_EXE, {"-o", "two.slc", "src/*.slt"});
    EXPECT_EQ(two.status, 1);
    if (kSearchPatterns) {
        EXPECT_EQ(check.out,
                  "HI.SLC: 1 function, 0 globals: all rebuilt faithfully\n"
                  "ho.slc: 1 function, 0 globals: all rebuilt faithfully\n");
        EXPECT_EQ(check.err, "kovrin-check: x?.slc: no files match\n");
        EXPECT_EQ(listed.out, run(KOVRIN_DIS_EXE, {"HI.SLC", "ho.slc"}).out);
        EXPECT_EQ(listed.err, "kovrin-dis: *.none: no files match\n");
        EXPECT_EQ(compiled.status, 0);
        EXPECT_EQ(compiled.err, "");
        EXPECT_EQ(test::readFile(dir.path() / "out.slc"), kScript);
        EXPECT_EQ(several.err, "kovrin-cc: x?.slt: no files match\n");
        EXPECT_EQ(test::readFile(dir.path() / "src/a.slc"), kScript);
        EXPECT_EQ(test::readFile(dir.path() / "src/b.slc"), kScript);
        EXPECT_EQ(two.err, "kovrin-cc: more than one source file given for one -o OUTPUT (use --output-dir=DIR)\n"
                           "usage: kovrin-cc [-o OUTPUT | --output-dir=DIR] [-f] [--cp437] FILE.slt...\n");
    } else {
        EXPECT_EQ(check.out, "");
        EXPECT_EQ(check.err,
                  "kovrin-check: h*.slc: No such file or directory\n"
                  "kovrin-check: x?.slc: No such file or directory\n");
        EXPECT_EQ(listed.out, "");
        EXPECT_EQ(listed.err,
                  "kovrin-dis: h?.slc: No such file or directory\n"
                  "kovrin-dis: *.none: No such file or directory\n");
        EXPECT_EQ(compiled.status, 1);
        EXPECT_EQ(compiled.err, "kovrin-cc: *.SLT: No such file or directory\n");
        EXPECT_EQ(several.err,
                  "kovrin-cc: src/*.slt: No such file or directory\n"
                  "kovrin-cc: x?.slt: No such file or directory\n");
        EXPECT_EQ(two.err, "kovrin-cc: src/*.slt: No such file or directory\n");
    }
}

}  // namespace
}  // namespace kovrin::shell
