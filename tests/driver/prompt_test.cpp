// The overwrite prompt as the user answers it on standard input.
#include <gtest/gtest.h>

#include <map>

#include "driver/expected_text.hpp"
#include "support/temp_dir.hpp"
#include "support/tool_run.hpp"

namespace kovrin::test {
namespace {

using Files = std::map<std::string, std::string>;

TEST(Prompt, Answers) {
    const std::string q = question("k.slt");
    const std::string name(kNameQuestion);
    const std::string again = std::string(kComplaint) + q;
    const std::string decoded = decodedLines("k.slc", "k.slt");
    const std::string kept = "old\n";
    const std::string replaced = tinySource("k.slc");
    struct Case {
        const char* label;
        std::string stdinText;
        std::string body;
        std::string kSlt;   // k.slt afterwards
        Files extra;        // further files afterwards
        bool failed;
    };
    const Case cases[] = {
        {"y", "y\n", q + decoded, replaced, {}, false},
        {"yes", "yes\n", q + decoded, replaced, {}, false},
        {"Y without line feed", "Y", q + decoded, replaced, {}, false},
        {"n", "n\n", q, kept, {}, false},
        {"N", "No\n", q, kept, {}, false},
        {"q", "q\ny\n", q + again + decoded, replaced, {}, false},
        {"empty line", "\ny\n", q + again + decoded, replaced, {}, false},
        {"leading blank", " y\n", q + again + "\n", kept, {}, false},
        {"long line", "qqqqqqqqqqqyyyy\nn\n", q + again, kept, {}, false},
        {"end of input", "", q + "\n", kept, {}, false},
        {"end after a complaint", "x\n", q + again + "\n", kept, {}, false},
        {"end at the name", "r\n", q + name + "\n", kept, {}, false},
        {"R, blanks, a name",
         "R\n\n  \t \r\nNew.SLT  \r\n",
         q + name + name + name + decodedLines("k.slc", "new.slt"),
         kept,
         {{"new.slt", replaced}},
         false},
        {"R naming the input", "r\nk.slc\n",
         q + name + "Kovrin -- Output file k.slc is the input file.\n", kept, {}, true},
        {"R into a missing directory", "r\nnone/k.slt\n",
         q + name + "Kovrin -- Can't open output file none/k.slt: No such file or directory.\n", kept,
         {}, true},
        // A new name that exists gets the question again, for that name:
        // here another compiled script.
        {"R naming an existing file, N", "r\nother.slc\nn\n", q + name + question("other.slc"), kept,
         {}, false},
        {"R naming an existing file, Y", "r\nOTHER.SLC\ny\n",
         q + name + question("other.slc") + decodedLines("k.slc", "other.slc"), kept,
         {{"other.slc", replaced}}, false},
        {"R naming an existing file, R", "r\nother.slc\nr\nnew.slt\n",
         q + name + question("other.slc") + name + decodedLines("k.slc", "new.slt"), kept,
         {{"new.slt", replaced}}, false},
        {"R naming an existing file, R naming the input", "r\nother.slc\nr\nk.slc\n",
         q + name + question("other.slc") + name + "Kovrin -- Output file k.slc is the input file.\n",
         kept, {}, true},
        {"R naming an existing file, end of input", "r\nother.slc\n",
         q + name + question("other.slc") + "\n", kept, {}, false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("k.slc", tinyScript());
        dir.write("k.slt", "old\n");
        dir.write("other.slc", tinyScript());
        ToolResult r = runTool(dir.path(), {"k"}, c.stdinText);
        EXPECT_EQ(r.err, console(c.body, c.failed)) << c.label;
        EXPECT_EQ(r.out, "") << c.label;
        EXPECT_EQ(r.status, c.failed ? 1 : 0) << c.label;
        Files expected = c.extra;
        expected["k.slc"] = tinyScript();
        expected["k.slt"] = c.kSlt;
        expected.emplace("other.slc", tinyScript());
        EXPECT_EQ(dir.contents(), expected) << c.label;
    }
}

TEST(Prompt, EachMatchReadsItsOwnAnswer) {
    TempDir dir;
    for (const char* f : {"a.slc", "b.slc", "c.slc"}) dir.write(f, tinyScript());
    for (const char* f : {"a.slt", "b.slt", "c.slt"}) dir.write(f, "old\n");
    ToolResult r = runTool(dir.path(), {"*"}, "n\nyes\n");
    EXPECT_EQ(r.err, console(question("a.slt") + question("b.slt") +
                                 decodedLines("b.slc", "b.slt") + question("c.slt") + "\n",
                             false));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.contents(), (Files{{"a.slc", tinyScript()},
                                     {"a.slt", "old\n"},
                                     {"b.slc", tinyScript()},
                                     {"b.slt", tinySource("b.slc")},
                                     {"c.slc", tinyScript()},
                                     {"c.slt", "old\n"}}));
}

}  // namespace
}  // namespace kovrin::test
