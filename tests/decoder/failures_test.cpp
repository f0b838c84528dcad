// Golden tests of the ways decoding a function can stop short: an
// instruction that cannot be read, a conditional jump without a condition,
// the end of the input inside a function, the end of a function inside a
// nested block, and blocks nested too deeply. Each shows the whole source
// text, the result and the console messages: a function that fails is named
// on the console once it has been written out, and a file that ends inside
// a function is a file cut short.
#include <gtest/gtest.h>

#include <string>

#include "decoder/decoded_script.hpp"
#include "format/opcodes.hpp"

namespace kovrin {
namespace {

using test::CodeBuilder;
using test::decodeBuilt;
using test::DecodedScript;

using test::literal;
using test::statement;

// The failing block and the blocks around it are written as they stand:
// no keyword in front of their heads, no closing braces. Nothing behind the
// function is decoded.
TEST(DecodeFailure, UnknownInstructionInsideANestedBlock) {
    CodeBuilder b;
    b.label("main");
    statement(b, 1);
    literal(b, 2).jump(op::CondJump, "end");
    literal(b, 3).jump(op::CondJump, "end");
    statement(b, 4);
    b.op(34);
    statement(b, 5);
    b.label("end").endFunction();
    b.op(op::GlobalInt).i32(1);
    const DecodedScript d = decodeBuilt(b, "main");
    EXPECT_EQ(d.result, 1);
    EXPECT_EQ(d.text,
              "\n"
              "main()\n"
              "{\n"
              "  1;\n"
              "\n"
              " ( 2 )\n"
              "  {\n"
              "\n"
              " ( 3 )\n"
              "    {\n"
              "      4;\n"
              "Unknown tag 0022\n");
    EXPECT_EQ(d.messages, " Function main could not be decoded.\n");
}

// At depth 0 the blank line that comes before every if is not written yet
// when the missing condition is found; in a nested block it is part of the
// block's text and written with it.
TEST(DecodeFailure, ConditionalJumpWithoutACondition) {
    CodeBuilder atDepth0;
    atDepth0.label("main");
    statement(atDepth0, 1);
    atDepth0.jump(op::CondJump, "end");
    statement(atDepth0, 2);
    atDepth0.label("end").endFunction();

    CodeBuilder nested;
    nested.label("main");
    literal(nested, 1).jump(op::CondJump, "end");
    statement(nested, 2);
    nested.jump(op::CondJump, "end");
    statement(nested, 3);
    nested.label("end").endFunction();

    struct Case {
        const char* what;
        const CodeBuilder& code;
        const char* text;
    };
    const Case cases[] = {
        {"depth 0", atDepth0,
         "\n"
         "main()\n"
         "{\n"
         "  1;\n"},
        {"nested", nested,
         "\n"
         "main()\n"
         "{\n"
         "\n"
         " ( 1 )\n"
         "  {\n"
         "    2;\n"
         "\n"},
    };
    for (const Case& c : cases) {
        const DecodedScript d = decodeBuilt(c.code, "main");
        EXPECT_EQ(d.result, 1) << c.what;
        EXPECT_EQ(d.text, c.text) << c.what;
        EXPECT_EQ(d.messages, " Function main could not be decoded.\n") << c.what;
    }
}

// Every open block ends where the input ends, and the function is written
// without its closing brace; the file was cut short, which fails it, and a
// comment line at the end of the output says so. A block whose first
// instruction is already missing is ended the same way.
TEST(DecodeFailure, EndOfInputInsideAFunction) {
    CodeBuilder inBlock;
    inBlock.label("main");
    literal(inBlock, 1).op(op::CondJump).ref("eof", 12);
    statement(inBlock, 2);
    inBlock.label("eof");

    CodeBuilder afterJump;
    afterJump.label("main");
    literal(afterJump, 1).op(op::CondJump).ref("eof", 5);
    afterJump.label("eof");

    struct Case {
        const char* what;
        const CodeBuilder& code;
        const char* text;
    };
    const Case cases[] = {
        {"inside a block", inBlock,
         "\n"
         "main()\n"
         "{\n"
         "\n"
         "  if ( 1 )\n"
         "  {\n"
         "    2;\n"
         "// File ends before its code does.\n"},
        {"right after the conditional jump", afterJump,
         "\n"
         "main()\n"
         "{\n"
         "\n"
         "  if ( 1 )\n"
         "  {\n"
         "// File ends before its code does.\n"},
    };
    for (const Case& c : cases) {
        const DecodedScript d = decodeBuilt(c.code, "main");
        EXPECT_EQ(d.result, 1) << c.what;
        EXPECT_EQ(d.text, c.text) << c.what;
        EXPECT_EQ(d.messages, " File ends before its code does.\n") << c.what;
    }
}

// The block's target lies beyond the end of its function. The end of the
// function writes the innermost block's text (its head without a keyword),
// "}" and a blank line, and ends the function; the blank line in front of
// the if belongs to the enclosing text and is not written. The records
// behind the end are decoded as usual.
TEST(DecodeFailure, EndOfFunctionInsideANestedBlock) {
    CodeBuilder b;
    b.label("main");
    statement(b, 1);
    literal(b, 2).jump(op::CondJump, "beyond");
    statement(b, 3);
    b.endFunction();
    b.op(op::GlobalInt).i32(9);
    b.label("beyond");
    statement(b, 4);
    b.endFunction();
    const DecodedScript d = decodeBuilt(b, "main");
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.text,
              "\n"
              "main()\n"
              "{\n"
              "  1;\n"
              " ( 2 )\n"
              "  {\n"
              "    3;\n"
              "}\n"
              "\n"
              "int       Gint1       = 9;\n"
              "\n"
              "Func2()\n"
              "{\n"
              "  4;\n"
              "}\n"
              "\n");
    EXPECT_EQ(d.messages, "");
}

// `levels` ifs, each nested in the one before, all ending at one offset.
CodeBuilder nestedIfs(int levels) {
    CodeBuilder b;
    b.label("main");
    for (int i = 0; i < levels; ++i) literal(b, 1).jump(op::CondJump, "end");
    statement(b, 1);
    b.label("end").endFunction();
    return b;
}

std::string spaces(int levels) { return std::string(2 * static_cast<std::size_t>(levels), ' '); }

TEST(DecodeFailure, ThousandNestedBlocksAreDecoded) {
    std::string text = "\nmain()\n{\n";
    for (int level = 1; level <= 1000; ++level) {
        text += '\n';
        text += spaces(level);
        text += "if ( 1 )\n";
        text += spaces(level);
        text += "{\n";
    }
    text += spaces(1001) + "1;\n";
    for (int level = 1000; level >= 1; --level) text += spaces(level) + "}\n";
    text += "\n}\n\n";
    const DecodedScript d = decodeBuilt(nestedIfs(1000), "main");
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.text, text);
}

TEST(DecodeFailure, NestingTooDeep) {
    std::string text = "\nmain()\n{\n";
    for (int level = 1; level <= 1001; ++level) text += "\n ( 1 )\n" + spaces(level) + "{\n";
    text += "Nesting too deep\n";
    const DecodedScript d = decodeBuilt(nestedIfs(1001), "main");
    EXPECT_EQ(d.result, 1);
    EXPECT_EQ(d.text, text);
    EXPECT_EQ(d.messages, " Function main could not be decoded.\n");
}

}  // namespace
}  // namespace kovrin
