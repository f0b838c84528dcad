// A whole run of the tool over the bundled examples, as a user makes it:
// every produced source file and the whole console are compared with the
// committed files (examples/NAME.slt and examples/console.txt).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_dir.hpp"
#include "support/tool_run.hpp"
#include "example_scripts.hpp"

namespace kovrin {
namespace {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Examples, WholeRunOverEveryExample) {
    const std::filesystem::path examples = std::filesystem::path(KOVRIN_SOURCE_DIR) / "examples";
    test::TempDir dir;
    for (const auto& script : examples::exampleScripts()) {
        std::filesystem::copy_file(examples / (script.name + ".slc"),
                                   dir.path() / (script.name + ".slc"));
    }
    const test::ToolResult run = test::runTool(dir.path(), {"-o", "*"}, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, readFile(examples / "console.txt"));
    for (const auto& script : examples::exampleScripts()) {
        EXPECT_EQ(test::readOutput(dir.path() / (script.name + ".slt")),
                  readFile(examples / (script.name + ".slt")))
            << script.name;
    }
}

}  // namespace
}  // namespace kovrin
