// Whole-script decoding: compiled bytes in, the complete source text and the
// console output out. The three scripts here are the worked examples the
// format is usually explained with: a typical file, a while loop with a
// break, and a do/while loop.
#include "script/script_decoder.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace kovrin {
namespace {

std::string headerComment(const std::string& path) {
    std::ostringstream out;
    writeHeaderComment(path, out);
    return out.str();
}

std::string script(std::uint16_t codeSize, std::uint16_t mainOffset, const std::vector<int>& code) {
    std::string bytes = {'\x0B', '\x1D', '\x2B', '\x1A', 0, 0,
                         static_cast<char>(codeSize & 0xFF), static_cast<char>(codeSize >> 8),
                         0, 0,
                         static_cast<char>(mainOffset & 0xFF), static_cast<char>(mainOffset >> 8)};
    for (int b : code) bytes.push_back(static_cast<char>(b));
    return bytes;
}

struct Decoded {
    int result;
    std::string output;
    std::string console;
};

Decoded decode(const std::string& bytes) {
    std::istringstream in(bytes);
    std::ostringstream out;
    std::ostringstream console;
    const int result = decodeScript(in, out, "host.slc", "host.slt", console);
    return {result, out.str(), console.str()};
}

const char* const kDeCompiling = "De-Compiling: host.slc\n          to: host.slt...\n";

TEST(ScriptDecoder, HeaderCommentLayout) {
    EXPECT_EQ(headerComment("c:\\tel\\host.slc"),
              "//" + std::string(58, '-') + " c:\\tel\\host.slc -\n"
              "// c:\\tel\\host.slc\n"
              "//\n"
              "// As decompiled by Kovrin v1.00 -- Telix SALT Decompiler\n"
              "// Rebuilt from compiled code: names are invented, comments are lost.\n"
              "//\n"
              "// Kovrin is a recovery tool; check the rebuilt source before you rely on it.\n"
              "// Telix and SALT are trademarks of deltaComm Development, Inc.\n"
              "//\n"
              "// For informational and recovery purposes only.  Decompilation does *not*\n"
              "// give you the right to use someone else's work as your own.  The original\n"
              "// author of a compiled SALT file retains all rights to his or her work after\n"
              "// decompilation.\n"
              "//" + std::string(76, '-') + "\n"
              "//\n"
              "\n");
    // Control characters of a path never reach the comment; a long path
    // leaves no dashes.
    const std::string longPath(80, 'a');
    EXPECT_EQ(headerComment("a\nb").substr(0, 86), "//" + std::string(70, '-') + " a?b -\n// a?b\n");
    EXPECT_EQ(headerComment(longPath).substr(0, 86), "// " + longPath + " -\n");
}

TEST(ScriptDecoder, TypicalFile) {
    const Decoded d = decode(script(20, 5, {
        0x1A, 0, 0, 0, 0,                                   // 0: int global, value 0
        0x30,                                               // 5: argument marker
        0x21, 5, 'H', 'e', 'l', 'l', 'o', 0,                // 6: "Hello"
        0x2C, 0x51, 0x31,                                   // 14: prints
        0x2E,                                               // 17: expression statement
        0x26, 0x42,                                         // 18: end of function
    }));
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.output, headerComment("host.slc") +
                            "int       Gint1       = 0;\n"
                            "\n"
                            "main()\n"
                            "{\n"
                            "  prints( \"Hello\" );\n"
                            "}\n"
                            "\n");
    EXPECT_EQ(d.console, std::string(kDeCompiling) +
                             "\r0%\r\r25%\r\r30%\r\r70%\r\r85%\r\r90%\r\r100%\r");
}

TEST(ScriptDecoder, WhileLoopWithBreak) {
    std::vector<int> code(100, 0);  // filler bytes up to main at 100
    code.insert(code.end(), {
        0x25, 0x01,         // 100: literal 1
        0x2A, 0x72, 0x00,   // 102: if not, jump to 114
        0x25, 0x02,         // 105: literal 2
        0x2E,               // 107: expression statement
        0x2B, 0x72, 0x00,   // 108: jump to 114
        0x28, 0x64, 0x00,   // 111: jump back to 100
        0x26, 0x42,         // 114: end of function
    });
    const Decoded d = decode(script(116, 100, code));
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.output, headerComment("host.slc") +
                            "\n"
                            "main()\n"
                            "{\n"
                            "\n"
                            "  while ( 1 )\n"
                            "  {\n"
                            "    2;\n"
                            "    break;\n"
                            "  }\n"
                            "\n"
                            "}\n"
                            "\n");
}

TEST(ScriptDecoder, DoWhileLoop) {
    std::vector<int> code(200, 0);
    code.insert(code.end(), {
        0x25, 0x01,         // 200: literal 1
        0x2E,               // 202
        0x25, 0x02,         // 203: literal 2
        0x2E,               // 205
        0x25, 0x03,         // 206: literal 3
        0x29, 0xCB, 0x00,   // 208: while true, back to 203
        0x26, 0x42,         // 211: end of function
    });
    const Decoded d = decode(script(213, 200, code));
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.output, headerComment("host.slc") +
                            "\n"
                            "main()\n"
                            "{\n"
                            "  1;\n"
                            "\n"
                            "  do\n"
                            "  {\n"
                            "    2;\n"
                            "  } while ( 3 );\n"
                            "\n"
                            "}\n"
                            "\n");
}

TEST(ScriptDecoder, NotACompiledScript) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"short", std::string("\x0B\x1D\x2B\x1A\0\0\0", 7)},
        {"magic", std::string("\x0C\x1D\x2B\x1A\0\0\0\0\0\0\0\0", 12)},
        {"signature", std::string("\x0B\x1D\x2B\x1B\0\0\0\0\0\0\0\0", 12)},
    };
    for (const Case& c : cases) {
        const Decoded d = decode(c.bytes);
        EXPECT_EQ(d.result, 1) << c.what;
        EXPECT_EQ(d.output, headerComment("host.slc")) << c.what;
        EXPECT_EQ(d.console, std::string(kDeCompiling) + " Not a valid .SLC file.\n") << c.what;
    }
}

TEST(ScriptDecoder, InvalidHeaderIsNotReadFurther) {
    std::istringstream in(std::string("\x0C\x1D\x2B\x1A\0\0\0\0\0\0\0\0rest", 16));
    std::ostringstream out, console;
    EXPECT_EQ(decodeScript(in, out, "a", "b", console), 1);
    EXPECT_EQ(in.tellg(), 12);
}

}  // namespace
}  // namespace kovrin
