// The kovrin-cc command as a user runs it: the output's name, what is never
// replaced, errors in the source, usage errors, and what goes to standard
// output and what to standard error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "support/tool_run.hpp"

namespace kovrin::test {
namespace {

ToolResult runCc(const std::filesystem::path& workDir, const std::vector<std::string>& args) {
    return runProgram(KOVRIN_CC_EXE, workDir, args, "");
}

const std::string kUsage = "usage: kovrin-cc [-o OUTPUT | --output-dir=DIR] [-f] [--cp437] FILE.slt...\n";
const std::string kSource = "main()\n{\n  prints( \"Hi\" );\n}\n";
// Header and main() { prints( "Hi" ); }.
const std::string kCompiled = std::string(
    "\x0B\x1D\x2B\x1A\x00\x00\x0C\x00\x00\x00\x00\x00"
    "\x30\x21\x02Hi\x00\x2C\x51\x31\x2E\x26\x42",
    24);

TEST(CcCommandLine, HelpAndVersionAreTheOnlyStandardOutput) {
    TempDir dir;
    const ToolResult help = runCc(dir.path(), {"x.slt", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind(kUsage + "       kovrin-cc --help | --version\n", 0), 0u) << help.out;
    const ToolResult version = runCc(dir.path(), {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "kovrin-cc 1.00\n");
    EXPECT_EQ(dir.contents().size(), 0u);
}

TEST(CcCommandLine, WritesTheCompiledScriptBesideTheSourceOrWhereToldTo) {
    TempDir dir;
    dir.write("src/hi.slt", kSource);
    dir.write("src.d/noext", kSource);
    const ToolResult plain = runCc(dir.path(), {"src/hi.slt"});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out + plain.err, "");
    const ToolResult noExtension = runCc(dir.path(), {"src.d/noext"});
    EXPECT_EQ(noExtension.status, 0) << noExtension.err;
    const ToolResult named = runCc(dir.path(), {"-o", "out.bin", "src/hi.slt"});
    EXPECT_EQ(named.status, 0) << named.err;
    const std::map<std::string, std::string> expected = {
        {"out.bin", kCompiled},      {"src.d/", ""},           {"src.d/noext", kSource},
        {"src.d/noext.slc", kCompiled}, {"src/", ""},          {"src/hi.slc", kCompiled},
        {"src/hi.slt", kSource}};
    EXPECT_EQ(dir.contents(), expected);
}

TEST(CcCommandLine, AnExistingOutputIsReplacedOnlyWithF) {
    TempDir dir;
    dir.write("hi.slt", kSource);
    dir.write("hi.slc", "original");
    const ToolResult refused = runCc(dir.path(), {"hi.slt"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "kovrin-cc: hi.slc: file exists; use -f to replace it\n");
    EXPECT_EQ(readFile(dir.path() / "hi.slc"), "original");

    const ToolResult forced = runCc(dir.path(), {"-f", "hi.slt"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(dir.contents(), (std::map<std::string, std::string>{{"hi.slc", kCompiled}, {"hi.slt", kSource}}));

    // Not even -f replaces the source itself, however the output names it.
    std::vector<std::string> sameFile = {"hi.slt", "./hi.slt"};
#ifndef _WIN32
    std::filesystem::create_hard_link(dir.path() / "hi.slt", dir.path() / "also.slt");
    sameFile.push_back("also.slt");
#endif
    for (const std::string& name : sameFile) {
        const ToolResult self = runCc(dir.path(), {"-f", "-o", name, "hi.slt"});
        EXPECT_EQ(self.status, 1);
        EXPECT_EQ(self.err, "kovrin-cc: " + name + ": is the source file itself; not replaced\n");
    }
    EXPECT_EQ(readFile(dir.path() / "hi.slt"), kSource);
}

TEST(CcCommandLine, ErrorsInTheSourceWriteNothing) {
    TempDir dir;
    dir.write("bad.slt", "main()\r\n{\r\n  x = 1;\r\n  prints( \"a\" )\r\n}\r\n");
    dir.write("bad.slc", "old");
    const ToolResult result = runCc(dir.path(), {"-f", "bad.slt"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "bad.slt:3:3: error: 'x' was not declared\n"
              "  x = 1;\n"
              "  ^\n"
              "bad.slt:5:1: error: expected ';' before '}'\n"
              "}\n"
              "^\n");
    EXPECT_EQ(dir.contents(), (std::map<std::string, std::string>{
                                  {"bad.slc", "old"}, {"bad.slt", "main()\r\n{\r\n  x = 1;\r\n  prints( \"a\" )\r\n}\r\n"}}));
}

// A reference kovrin could not name compiles with a warning: the script is
// written and the status is 0; with an error as well nothing is written,
// and the warning stands among the errors in source order.
TEST(CcCommandLine, WarningsStopNothing) {
    TempDir dir;
    const std::string unnamed = "main()\n{\n  prints( \"a\", ??UNKNOWN_GLOBAL?? );\n}\n";
    const std::string alsoWrong = "main()\n{\n  prints( \"a\", ??UNKNOWN_GLOBAL?? );\n  x;\n}\n";
    dir.write("unnamed.slt", unnamed);
    dir.write("wrong.slt", alsoWrong);
    const std::string warning =
        ": warning: kovrin could not name this global: it compiles to a reference to no variable, so the "
        "compiled script will not run as the original did; write the name of the global it stands for here\n"
        "  prints( \"a\", ??UNKNOWN_GLOBAL?? );\n"
        "               ^\n";
    const ToolResult written = runCc(dir.path(), {"unnamed.slt"});
    EXPECT_EQ(written.status, 0);
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(written.err, "unnamed.slt:3:16" + warning);
    const ToolResult refused = runCc(dir.path(), {"wrong.slt"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "wrong.slt:3:16" + warning + "wrong.slt:4:3: error: 'x' was not declared\n  x;\n  ^\n");
    // main() { prints( "a", the global at main's own first offset ); }.
    const std::string compiled = std::string(
        "\x0B\x1D\x2B\x1A\x00\x00\x0E\x00\x00\x00\x00\x00"
        "\x30\x1D\x00\x00\x21\x01" "a\x00\x2C\x51\x31\x2E\x26\x42",
        26);
    EXPECT_EQ(dir.contents(), (std::map<std::string, std::string>{
                                  {"unnamed.slc", compiled}, {"unnamed.slt", unnamed}, {"wrong.slt", alsoWrong}}));
}

// The compiled script is written as kovrin writes its sources: a link under
// the output's name is kept and the file it leads to replaced (or made, when
// it leads nowhere yet).
TEST(CcCommandLine, AnOutputThroughALinkKeepsTheLink) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need rights that a Windows user seldom has";
#else
    TempDir dir;
    dir.write("hi.slt", kSource);
    dir.write("real.slc", "old");
    std::filesystem::create_symlink("real.slc", dir.path() / "hi.slc");
    std::filesystem::create_symlink("made.slc", dir.path() / "new.slc");
    for (const char* output : {"hi.slc", "new.slc"}) {
        const ToolResult result = runCc(dir.path(), {"-f", "-o", output, "hi.slt"});
        EXPECT_EQ(result.status, 0) << output;
        EXPECT_EQ(result.out + result.err, "") << output;
    }
    EXPECT_EQ(dir.contents(), (std::map<std::string, std::string>{{"hi.slc", "-> real.slc"},
                                                                  {"hi.slt", kSource},
                                                                  {"made.slc", kCompiled},
                                                                  {"new.slc", "-> made.slc"},
                                                                  {"real.slc", kCompiled}}));
#endif
}

// A source that a UTF-8 editor re-saved: its strings' UTF-8 compiles as it
// stands with a warning, and --cp437 turns it into the code page 437 bytes
// kovrin wrote; a character code page 437 lacks is an error, and nothing is
// written.
TEST(CcCommandLine, Cp437TurnsUtf8TextBackIntoTheBytesKovrinWrote) {
    TempDir dir;
    const std::string resaved = "main()\n{\n  prints( \"caf\xC3\xA9 \xE2\x94\x80\" );\n}\n";
    const std::string euro = "main()\n{\n  prints( \"\xE2\x82\xAC\" );\n}\n";
    dir.write("resaved.slt", resaved);
    dir.write("euro.slt", euro);
    const ToolResult asItStands = runCc(dir.path(), {"-o", "utf8.slc", "resaved.slt"});
    EXPECT_EQ(asItStands.status, 0);
    EXPECT_EQ(asItStands.err,
              "resaved.slt:3:15: warning: the strings of this source hold 2 characters beyond ASCII written in "
              "UTF-8, as an editor saving UTF-8 writes them; Telix shows each of their bytes as a code page 437 "
              "character of its own (kovrin-cc --cp437 turns them into code page 437)\n"
              "  prints( \"caf\xC3\xA9 \xE2\x94\x80\" );\n"
              "              ^\n");
    const ToolResult converted = runCc(dir.path(), {"--cp437", "-o", "cp437.slc", "resaved.slt"});
    EXPECT_EQ(converted.status, 0);
    EXPECT_EQ(converted.out + converted.err, "");
    const ToolResult refused = runCc(dir.path(), {"--cp437", "euro.slt"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "euro.slt:3:12: error: U+20AC is no character of code page 437, and cannot be converted\n"
              "  prints( \"\xE2\x82\xAC\" );\n"
              "           ^\n");
    // main() { prints( "café ─" ); }: é is 0x82 and ─ 0xC4 in code page 437.
    const std::string header("\x0B\x1D\x2B\x1A\x00\x00", 6);
    const std::string cp437 = header + std::string("\x10\x00\x00\x00\x00\x00", 6) +
                              std::string("\x30\x21\x06" "caf\x82 \xC4\x00\x2C\x51\x31\x2E\x26\x42", 16);
    const std::string utf8 = header + std::string("\x13\x00\x00\x00\x00\x00", 6) +
                             std::string("\x30\x21\x09" "caf\xC3\xA9 \xE2\x94\x80\x00\x2C\x51\x31\x2E\x26\x42", 19);
    EXPECT_EQ(dir.contents(), (std::map<std::string, std::string>{{"cp437.slc", cp437},
                                                                  {"euro.slt", euro},
                                                                  {"resaved.slt", resaved},
                                                                  {"utf8.slc", utf8}}));
}

TEST(CcCommandLine, UsageAndFileErrors) {
    TempDir dir;
    dir.makeDirectory("sub");
    dir.write("hi.slt", kSource);
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "kovrin-cc: no source file given\n" + kUsage},
        {{"-x", "hi.slt"}, "kovrin-cc: unknown option: -x\n" + kUsage},
        {{"hi.slt", "-o"}, "kovrin-cc: -o needs a file name\n" + kUsage},
        {{"-o", "x.slc", "hi.slt", "missing.slt"},
         "kovrin-cc: more than one source file given for one -o OUTPUT (use --output-dir=DIR)\n" + kUsage},
        {{"-o", "x.slc", "--output-dir=sub", "hi.slt"},
         "kovrin-cc: -o and --output-dir cannot be used together\n" + kUsage},
        {{"hi.slt", "--output-dir"}, "kovrin-cc: --output-dir needs a directory\n" + kUsage},
        {{"--output-dir=", "hi.slt"}, "kovrin-cc: --output-dir needs a directory\n" + kUsage},
        {{"--output-dir=sub", "--output-dir", "sub", "hi.slt"}, "kovrin-cc: --output-dir given twice\n" + kUsage},
        {{"--output-dir=nodir", "hi.slt"},
         "kovrin-cc: nodir: can't use as output directory: No such file or directory\n"},
        {{"--output-dir", "hi.slt", "hi.slt"}, "kovrin-cc: hi.slt: can't use as output directory: Not a directory\n"},
        {{"missing.slt"}, "kovrin-cc: missing.slt: No such file or directory\n"},
        {{"-o", "nodir/hi.slc", "hi.slt"}, "kovrin-cc: nodir/hi.slc: can't write: No such file or directory\n"},
        {{"-f", "-o", "sub", "hi.slt"}, "kovrin-cc: sub: is a directory\n"},
    };
    for (const auto& [args, message] : cases) {
        const ToolResult result = runCc(dir.path(), args);
        EXPECT_EQ(result.status, 1) << args.size();
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, message);
    }
    EXPECT_EQ(dir.contents(), (std::map<std::string, std::string>{{"hi.slt", kSource}, {"sub/", ""}}));
}

// The source and compiled script of main() { prints( "Ho" ); }, told apart
// from kSource's by their text alone.
const std::string kSourceHo = "main()\n{\n  prints( \"Ho\" );\n}\n";
const std::string kCompiledHo = std::string(
    "\x0B\x1D\x2B\x1A\x00\x00\x0C\x00\x00\x00\x00\x00"
    "\x30\x21\x02Ho\x00\x2C\x51\x31\x2E\x26\x42",
    24);
const std::string kBad = "main()\n{\n  x = 1;\n}\n";
const std::string kBadError = "bad.slt:3:3: error: 'x' was not declared\n  x = 1;\n  ^\n";

// Several sources in one run: each is compiled on its own, in the order
// given, and written beside itself; a source that fails (errors, a file that
// cannot be read, an output that is refused) is named and stops none of the
// others, and the status says whether any failed.
TEST(CcCommandLine, SeveralSourcesAreCompiledOneAfterTheOther) {
    TempDir dir;
    dir.write("hi.slt", kSource);
    dir.write("bad.slt", kBad);
    dir.write("sub/ho.slt", kSourceHo);
    dir.write("dir.slt", kSource);
    dir.makeDirectory("dir.slc");
    dir.write("kept.slt", kSourceHo);
    dir.write("kept.slc", "old");

    const ToolResult all = runCc(dir.path(), {"hi.slt", "sub/ho.slt"});
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.out + all.err, "");

    const ToolResult mixed = runCc(dir.path(), {"bad.slt", "missing.slt", "hi.slt", "kept.slt", "sub/ho.slt"});
    EXPECT_EQ(mixed.status, 1);
    EXPECT_EQ(mixed.out, "");
    EXPECT_EQ(mixed.err, kBadError +
                             "kovrin-cc: missing.slt: No such file or directory\n"
                             "kovrin-cc: hi.slc: file exists; use -f to replace it\n"
                             "kovrin-cc: kept.slc: file exists; use -f to replace it\n"
                             "kovrin-cc: sub/ho.slc: file exists; use -f to replace it\n");

    // -f replaces every existing output, and only a failure of its own
    // stops a source.
    const ToolResult forced = runCc(dir.path(), {"-f", "dir.slt", "kept.slt", "bad.slt", "hi.slt"});
    EXPECT_EQ(forced.status, 1);
    EXPECT_EQ(forced.out, "");
    EXPECT_EQ(forced.err, "kovrin-cc: dir.slc: is a directory\n" + kBadError);
    EXPECT_EQ(dir.contents(), (std::map<std::string, std::string>{{"bad.slt", kBad},
                                                                  {"dir.slc/", ""},
                                                                  {"dir.slt", kSource},
                                                                  {"hi.slc", kCompiled},
                                                                  {"hi.slt", kSource},
                                                                  {"kept.slc", kCompiledHo},
                                                                  {"kept.slt", kSourceHo},
                                                                  {"sub/", ""},
                                                                  {"sub/ho.slc", kCompiledHo},
                                                                  {"sub/ho.slt", kSourceHo}}));
}

// --output-dir puts every compiled script into one existing directory under
// the name it would have had beside its source; the directory is looked at
// before the first source, and a missing one ends the run there.
TEST(CcCommandLine, AnOutputDirectoryTakesEveryCompiledScript) {
    TempDir dir;
    dir.write("src.d/hi.slt", kSource);
    dir.write("src.d/HO.SLT", kSourceHo);
    dir.write("noext", kSource);
    dir.makeDirectory("out");
    dir.write("out/noext.slc", "old");

    const ToolResult written = runCc(dir.path(), {"--output-dir=out/", "src.d/hi.slt", "src.d/HO.SLT", "noext"});
    EXPECT_EQ(written.status, 1);
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(written.err, "kovrin-cc: out/noext.slc: file exists; use -f to replace it\n");
    const ToolResult forced = runCc(dir.path(), {"-f", "--output-dir", "out", "noext"});
    EXPECT_EQ(forced.status, 0);
    EXPECT_EQ(forced.out + forced.err, "");

    const ToolResult missing = runCc(dir.path(), {"--output-dir=gone", "src.d/hi.slt", "noext"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "kovrin-cc: gone: can't use as output directory: No such file or directory\n");
    EXPECT_EQ(dir.contents(), (std::map<std::string, std::string>{{"noext", kSource},
                                                                  {"out/", ""},
                                                                  {"out/HO.slc", kCompiledHo},
                                                                  {"out/hi.slc", kCompiled},
                                                                  {"out/noext.slc", kCompiled},
                                                                  {"src.d/", ""},
                                                                  {"src.d/HO.SLT", kSourceHo},
                                                                  {"src.d/hi.slt", kSource}}));
}

// The name a compiled script takes into DIR is the source's file name behind
// its last slash, backslash or colon, as kovrin takes one: on Windows the
// drive of "C:host.slt" must not become part of the path in DIR.
TEST(CcCommandLine, AnOutputDirectoryTakesTheSourcesFileNameOnly) {
#ifdef _WIN32
    GTEST_SKIP() << "a colon cannot be part of a file name on Windows";
#else
    TempDir dir;
    dir.write("c:host.slt", kSource);
    dir.makeDirectory("out");
    const ToolResult result = runCc(dir.path(), {"--output-dir=out", "c:host.slt"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out + result.err, "");
    EXPECT_EQ(dir.contents(), (std::map<std::string, std::string>{
                                  {"c:host.slt", kSource}, {"out/", ""}, {"out/host.slc", kCompiled}}));
#endif
}

// One run writes one output per source: a second source whose compiled
// script would land on a file this run wrote for another is refused, with or
// without -f, and the first one's file stays. A source named twice is one
// source, and -f writes it again.
TEST(CcCommandLine, OneRunWritesOneOutputPerSource) {
    TempDir dir;
    dir.write("host.slt", kSource);
    dir.write("host.txt", kSourceHo);
    dir.write("a/dial.slt", kSource);
    dir.write("b/dial.slt", kSourceHo);
    dir.makeDirectory("out");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"host.slt", "host.txt"}, 1, "kovrin-cc: host.slc: already written for host.slt; not replaced\n"},
        {{"-f", "host.txt", "host.slt"}, 1, "kovrin-cc: host.slc: already written for host.txt; not replaced\n"},
        // "out/" ends in a separator: the path shown is out/dial.slc on every system.
        {{"-f", "--output-dir=out/", "a/dial.slt", "b/dial.slt"},
         1,
         "kovrin-cc: out/dial.slc: already written for a/dial.slt; not replaced\n"},
        {{"-f", "b/dial.slt", "b/dial.slt"}, 0, ""},
    };
    for (const Case& c : cases) {
        const ToolResult result = runCc(dir.path(), c.args);
        EXPECT_EQ(result.status, c.status) << c.args.back();
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
    }
    EXPECT_EQ(dir.contents(), (std::map<std::string, std::string>{{"a/", ""},
                                                                  {"a/dial.slt", kSource},
                                                                  {"b/", ""},
                                                                  {"b/dial.slc", kCompiledHo},
                                                                  {"b/dial.slt", kSourceHo},
                                                                  {"host.slc", kCompiledHo},
                                                                  {"host.slt", kSource},
                                                                  {"host.txt", kSourceHo},
                                                                  {"out/", ""},
                                                                  {"out/dial.slc", kCompiled}}));
}

// A link can lead a second output name to the file an earlier source's
// compiled script went to: that is one output for two sources as well.
TEST(CcCommandLine, ALinkToAnotherSourcesOutputIsRefused) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need rights that a Windows user seldom has";
#else
    TempDir dir;
    dir.write("y.slt", kSource);
    dir.write("x.slt", kSourceHo);
    std::filesystem::create_symlink("y.slc", dir.path() / "x.slc");
    const ToolResult result = runCc(dir.path(), {"-f", "y.slt", "x.slt"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "kovrin-cc: x.slc: already written for y.slt; not replaced\n");
    EXPECT_EQ(dir.contents(), (std::map<std::string, std::string>{{"x.slc", "-> y.slc"},
                                                                  {"x.slt", kSourceHo},
                                                                  {"y.slc", kCompiled},
                                                                  {"y.slt", kSource}}));
#endif
}

// A device under the output's name is an existing file like any other:
// without -f it stays untouched, with -f the compiled script is written into
// it in place (it cannot be renamed over).
TEST(CcCommandLine, ADeviceIsWrittenInPlaceOnlyWithF) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no /dev/null";
#else
    TempDir dir;
    dir.write("hi.slt", kSource);
    const ToolResult refused = runCc(dir.path(), {"-o", "/dev/null", "hi.slt"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "kovrin-cc: /dev/null: file exists; use -f to replace it\n");
    const ToolResult forced = runCc(dir.path(), {"-f", "-o", "/dev/null", "hi.slt"});
    EXPECT_EQ(forced.status, 0);
    EXPECT_EQ(forced.out + forced.err, "");
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    EXPECT_EQ(dir.contents(), (std::map<std::string, std::string>{{"hi.slt", kSource}}));
#endif
}

}  // namespace
}  // namespace kovrin::test
