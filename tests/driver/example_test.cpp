// The bundled example decodes as the README shows it.
#include <gtest/gtest.h>

#include <filesystem>

#include "driver/expected_text.hpp"
#include "driver/temp_dir.hpp"
#include "driver/tool_run.hpp"

namespace kovrin::drivertest {
namespace {

namespace fs = std::filesystem;

TEST(Example, HelloDecodes) {
    TempDir dir;
    fs::copy_file(fs::path(KOVRIN_SOURCE_DIR) / "examples" / "hello.slc", dir.path() / "hello.slc");
    ToolResult r = runTool(dir.path(), {"hello"}, "");
    EXPECT_EQ(r.err, console(decodedLines("hello.slc", "hello.slt"), false));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(readFile(dir.path() / "hello.slt"),
              headerComment("hello.slc") +
                  "str       Gstring1   [  20] = \"Hello, world!\";\n"
                  "int       Gint2       = 42;\n");
}

}  // namespace
}  // namespace kovrin::drivertest
