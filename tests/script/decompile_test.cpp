// The in-memory entry gives what the console tool writes for the same bytes.
#include "script/decompile.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kovrin {
namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Decompile, GivesTheTextAndMessagesOfTheBundledExample) {
    const std::string bytes = readFile(KOVRIN_SOURCE_DIR "/examples/hello.slc");
    const Decompiled result =
        decompile(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                  "hello.slc", "hello.slt");
    EXPECT_EQ(result.outcome, DecodeOutcome::Decoded);
    EXPECT_EQ(result.text, readFile(KOVRIN_SOURCE_DIR "/examples/hello.slt"));
    EXPECT_EQ(result.messages,
              "De-Compiling: hello.slc\n          to: hello.slt...\n"
              "\r0%\r\r3%\r\r78%\r\r89%\r\r92%\r\r100%\r");
}

TEST(Decompile, TellsAFileThatIsNotACompiledScript) {
    const std::vector<std::uint8_t> bytes = {'n', 'o', 't', ' ', 'a', ' ', 's', 'c', 'r', 'i', 'p', 't'};
    const Decompiled result = decompile(bytes, "x.slc", "x.slt");
    EXPECT_EQ(result.outcome, DecodeOutcome::NotACompiledScript);
    EXPECT_EQ(result.messages,
              "De-Compiling: x.slc\n          to: x.slt...\n Not a valid .SLC file.\n");
}

}  // namespace
}  // namespace kovrin
