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
    // Progress is shown before each opcode the reader is asked for (code
    // offsets 0, 5, 6, 22, 25 and 26 of 28) and once at the end.
    EXPECT_EQ(r.err, console("De-Compiling: hello.slc\n          to: hello.slt...\n"
                             "\r0%\r\r17%\r\r21%\r\r78%\r\r89%\r\r92%\r\r100%\r",
                             false));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(readFile(dir.path() / "hello.slt"), headerComment("hello.slc") +
                                                      "int       Gint1       = 42;\n"
                                                      "\n"
                                                      "main()\n"
                                                      "{\n"
                                                      "  prints( \"Hello, world!\" );\n"
                                                      "}\n"
                                                      "\n");
}

}  // namespace
}  // namespace kovrin::drivertest
