// Names beyond ASCII, from the command line to the files and back: the
// Latin-1 letters of "café", Cyrillic and Greek, each found by its own name
// and by a pattern, opened, decoded into a source file of the same name,
// and shown as they are on the console and in the header comment. On
// Windows the names reach the tool as the wide command line and are opened
// by their wide names; on POSIX they are the bytes of their UTF-8.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "driver/expected_text.hpp"
#include "support/temp_dir.hpp"
#include "support/tool_run.hpp"

namespace kovrin::test {
namespace {

using Files = std::map<std::string, std::string>;

const std::string kCafe = "caf\xC3\xA9";                             // café
const std::string kCyrillic = "\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB";    // файл
const std::string kGreek = "\xCE\xB1\xCF\x81\xCF\x87\xCE\xB5\xCE\xAF\xCE\xBF";  // αρχείο

TEST(FileNames, NamesBeyondAsciiAreFoundOpenedAndWritten) {
    struct Case {
        std::string argument;
        std::vector<std::string> decoded;  // the inputs, in the order of the run
    };
    const Case cases[] = {
        {kCafe, {kCafe}},
        {kCyrillic + ".slc", {kCyrillic}},
        {"*", {kCafe, kGreek, kCyrillic}},  // in byte order of the UTF-8
        {kGreek.substr(0, 4) + "*.SLC", {kGreek}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        for (const std::string& name : {kCafe, kCyrillic, kGreek}) dir.write(name + ".slc", tinyScript());
        ToolResult r = runTool(dir.path(), {c.argument}, "");
        std::string lines;
        Files expected;
        for (const std::string& name : {kCafe, kCyrillic, kGreek}) expected[name + ".slc"] = tinyScript();
        for (const std::string& name : c.decoded) {
            lines += decodedLines(name + ".slc", name + ".slt");
            expected[name + ".slt"] = tinySource(name + ".slc");
        }
        EXPECT_EQ(r.err, console(lines, false)) << c.argument;
        EXPECT_EQ(r.status, 0) << c.argument;
        EXPECT_EQ(dir.contents(), expected) << c.argument;
    }
}

// A directory part beyond ASCII, and a new name typed at the prompt.
TEST(FileNames, DirectoriesAndNewNamesBeyondAscii) {
    TempDir dir;
    dir.write(kGreek + "/" + kCafe + ".slc", tinyScript());
    dir.write(kGreek + "/" + kCafe + ".slt", "old\n");
    const std::string shown = kGreek + "/" + kCafe + ".slc";
    const std::string renamed = kGreek + "/" + kCyrillic + ".slt";
    ToolResult r = runTool(dir.path(), {kGreek + "/" + kCafe}, "r\n" + renamed + "\n");
    EXPECT_EQ(r.err, console(question(kGreek + "/" + kCafe + ".slt") + std::string(kNameQuestion) +
                                 decodedLines(shown, renamed),
                             false));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.contents(), (Files{{kGreek + "/", ""},
                                     {kGreek + "/" + kCafe + ".slc", tinyScript()},
                                     {kGreek + "/" + kCafe + ".slt", "old\n"},
                                     {renamed, tinySource(shown)}}));
}

// The companion tools take such names too: each run on a copy under a name
// beyond ASCII does what it does on a copy named in ASCII.
TEST(FileNames, TheCompanionToolsTakeNamesBeyondAscii) {
    const std::filesystem::path examples = std::filesystem::path(KOVRIN_SOURCE_DIR) / "examples";
    TempDir dir;
    dir.write(kCafe + ".slc", readFile(examples / "hello.slc"));
    dir.write("plain.slc", readFile(examples / "hello.slc"));
    dir.write(kCyrillic + ".slt", readFile(examples / "hello.slt"));
    dir.write("other.slt", readFile(examples / "hello.slt"));

    // The listing: the same but for the name in its first line.
    const ToolResult listed = runProgram(KOVRIN_DIS_EXE, dir.path(), {kCafe + ".slc"}, "");
    const ToolResult plainListed = runProgram(KOVRIN_DIS_EXE, dir.path(), {"plain.slc"}, "");
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.err, "");
    const std::size_t firstEnd = listed.out.find('\n');
    ASSERT_NE(firstEnd, std::string::npos);
    EXPECT_NE(listed.out.substr(0, firstEnd).find(" " + kCafe + ".slc -"), std::string::npos);
    EXPECT_EQ(listed.out.substr(firstEnd), plainListed.out.substr(plainListed.out.find('\n')));

    // The compiler writes the compiled script beside its source.
    const ToolResult compiled = runProgram(KOVRIN_CC_EXE, dir.path(), {kCyrillic + ".slt"}, "");
    const ToolResult plainCompiled = runProgram(KOVRIN_CC_EXE, dir.path(), {"other.slt"}, "");
    EXPECT_EQ(compiled.status, 0) << compiled.err;
    EXPECT_EQ(compiled.err, "");
    EXPECT_EQ(plainCompiled.status, 0) << plainCompiled.err;
    EXPECT_EQ(readFile(dir.path() / utf8Path(kCyrillic + ".slc")), readFile(dir.path() / "other.slc"));

    // The checker reads a script and a source by such names.
    const ToolResult checked = runProgram(KOVRIN_CHECK_EXE, dir.path(), {kCafe + ".slc", kCyrillic + ".slt"}, "");
    EXPECT_EQ(checked.status, 0);
    EXPECT_EQ(checked.out, kCafe + ".slc: 1 function, 0 globals: all rebuilt faithfully\n");
    EXPECT_EQ(checked.err, "");
}

}  // namespace
}  // namespace kovrin::test
