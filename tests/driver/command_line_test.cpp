// The command line as a user meets it: the banner, the option, the usage
// line, the loop over the arguments, the summary and the exit status.
#include <gtest/gtest.h>

#include <map>

#include "driver/expected_text.hpp"
#include "support/temp_dir.hpp"
#include "support/tool_run.hpp"

namespace kovrin::test {
namespace {

using Files = std::map<std::string, std::string>;
using Args = std::vector<std::string>;

TEST(CommandLine, WithoutAFileArgumentOnlyTheUsageLine) {
    const Args cases[] = {{}, {"-o"}, {"/O", "-o", "/o", "-O"}};
    for (const Args& args : cases) {
        TempDir dir;
        ToolResult r = runTool(dir.path(), args, "");
        EXPECT_EQ(r.err, usageConsole()) << args.size();
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(dir.contents(), Files{});
    }
}

TEST(CommandLine, TheOptionAnywhereReplacesWithoutAsking) {
    const Args cases[] = {{"/O", "host"}, {"host", "-o"}, {"-O", "host", "/o"}};
    for (const Args& args : cases) {
        TempDir dir;
        dir.write("host.slc", tinyScript());
        dir.write("host.slt", "old\n");
        ToolResult r = runTool(dir.path(), args, "y\n");
        EXPECT_EQ(r.err, console(decodedLines("host.slc", "host.slt"), false)) << args[0];
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(dir.contents(),
                  (Files{{"host.slc", tinyScript()}, {"host.slt", tinySource("host.slc")}}));
    }
}

TEST(CommandLine, ADashArgumentIsAPattern) {
    TempDir dir;
    ToolResult r = runTool(dir.path(), {"-x"}, "");
    EXPECT_EQ(r.err, console("Kovrin -- No files match -x.slc.\n", true));
    EXPECT_EQ(r.status, 1);
}

TEST(CommandLine, EveryArgumentIsProcessedAndOneFailureFailsTheRun) {
    TempDir dir;
    dir.write("k.slc", tinyScript());
    ToolResult r = runTool(dir.path(), {"nothing", "k"}, "");
    EXPECT_EQ(r.err, console("Kovrin -- No files match nothing.slc.\n" +
                                 decodedLines("k.slc", "k.slt"),
                             true));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(dir.contents(), (Files{{"k.slc", tinyScript()}, {"k.slt", tinySource("k.slc")}}));
}

TEST(CommandLine, AllArgumentsSucceeding) {
    TempDir dir;
    dir.write("a.slc", tinyScript());
    dir.write("b.slc", tinyScript());
    ToolResult r = runTool(dir.path(), {"b", "a.slc"}, "");
    EXPECT_EQ(r.err,
              console(decodedLines("b.slc", "b.slt") + decodedLines("a.slc", "a.slt"), false));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
}

}  // namespace
}  // namespace kovrin::test
