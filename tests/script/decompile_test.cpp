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

// The example cut short inside its one string literal, and inside the
// end of its function: the text as far as it goes with the closing comment,
// the console line after the last progress figure.
TEST(Decompile, TellsAFileThatEndsBeforeItsCodeDoes) {
    const std::string bytes = readFile(KOVRIN_SOURCE_DIR "/examples/hello.slc");
    ASSERT_EQ(bytes.size(), 40u);
    const std::string whole = readFile(KOVRIN_SOURCE_DIR "/examples/hello.slt");
    const std::string mainHead = "\n\nmain()\n{\n";
    const std::string header = whole.substr(0, whole.find(mainHead));
    struct Case {
        std::size_t size;
        std::string body;
        std::string progress;
    };
    const Case cases[] = {
        {32, "", "\r0%\r\r3%\r\r71%\r"},
        {38, "  prints( \"Hello from Kovrin!\" );\n", "\r0%\r\r3%\r\r78%\r\r89%\r\r92%\r"},
    };
    for (const Case& c : cases) {
        const Decompiled result =
            decompile(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), c.size),
                      "hello.slc", "hello.slt");
        EXPECT_EQ(result.outcome, DecodeOutcome::CutShort) << c.size;
        EXPECT_EQ(result.text, header + mainHead + c.body + "// File ends before its code does.\n")
            << c.size;
        EXPECT_EQ(result.messages, "De-Compiling: hello.slc\n          to: hello.slt...\n" + c.progress +
                                       " File ends before its code does.\n")
            << c.size;
    }
}

TEST(Decompile, TellsAFunctionThatCouldNotBeDecoded) {
    // main() { 1; } followed by an instruction no function holds.
    const std::vector<std::uint8_t> bytes = {0x0B, 0x1D, 0x2B, 0x1A, 0, 0, 5, 0, 0, 0, 0, 0,
                                             0x30, 0x25, 0x01, 0x2E, 0x22};
    const Decompiled result = decompile(bytes, "x.slc", "x.slt");
    EXPECT_EQ(result.outcome, DecodeOutcome::Failed);
    EXPECT_EQ(result.text.substr(result.text.find("\n\nmain()")),
              "\n\nmain()\n{\n  1;\nUnknown tag 0022\n");
    EXPECT_EQ(result.messages,
              "De-Compiling: x.slc\n          to: x.slt...\n\r0%\r\r20%\r\r60%\r\r80%\r Function main could not be decoded.\n");
}

}  // namespace
}  // namespace kovrin
