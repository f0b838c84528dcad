// Golden tests of the record walk: global declarations in their two line
// layouts, filler bytes, the names of functions, and a record that begins
// with an opcode no record can begin with.
#include <gtest/gtest.h>

#include <string>

#include "decoder/decoded_script.hpp"
#include "format/opcodes.hpp"

namespace kovrin {
namespace {

using test::CodeBuilder;
using test::decodeFile;
using test::DecodedScript;
using test::ScriptHeader;

TEST(Records, GlobalDeclarations) {
    CodeBuilder b;
    b.op(op::GlobalInt).i32(-1);
    b.bytes({0, 0});
    b.op(op::GlobalStr8).sized8(80, "Hello");
    b.op(op::GlobalStr8).sized8(0, "");
    b.op(op::GlobalStr16).sized16(300, std::string("A\0B", 3));
    b.op(op::GlobalStr16).sized16(40000, "");
    b.op(op::GlobalInt).i32(7);
    b.op(0);
    const DecodedScript d = decodeFile(b.script(ScriptHeader{b.offset(), 0}));
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.text,
              "int       Gint1       = -1;\n"
              "str       Gstring2   [  80] = \"Hello\";\n"
              "str       Gstring3   [   0] = \"\";\n"
              "str       Gstring4[ 300 ] = \"AB\";\n"
              "str       Gstring5[ 40000 ] = \"\";\n"
              "int       Gint6       = 7;\n");
    EXPECT_EQ(d.messages, "");
}

// The first function lies at the main offset; the two after it are never
// called.
TEST(Records, FunctionsAfterMainAreNumberedFromTwo) {
    CodeBuilder b;
    b.label("main").op(op::Int8Lit).u8(1).op(op::ExprStatement).endFunction();
    b.op(op::Int8Lit).u8(2).op(op::ExprStatement).endFunction();
    b.op(op::Int8Lit).u8(3).op(op::ExprStatement).endFunction();
    const DecodedScript d = decodeFile(b.script("main"));
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.text,
              "\n"
              "main()\n"
              "{\n"
              "  1;\n"
              "}\n"
              "\n"
              "\n"
              "Func2()\n"
              "{\n"
              "  2;\n"
              "}\n"
              "\n"
              "\n"
              "Func3()\n"
              "{\n"
              "  3;\n"
              "}\n"
              "\n");
    EXPECT_EQ(d.messages, "");
}

// The message goes to the output and to the console, and nothing behind the
// record is read. 259 is what the reader makes of a '+' jump to a do/while
// condition.
TEST(Records, UnknownRecordTag) {
    CodeBuilder tag34;
    tag34.op(op::GlobalInt).i32(1).op(34).op(op::GlobalInt).i32(2);

    CodeBuilder tag259;
    tag259.op(op::GlobalInt).i32(1).op(kJumpByte).ref("condition");
    tag259.label("condition").op(op::Int8Lit).u8(1).op(op::DoWhileTest).u16(0);

    struct Case {
        const CodeBuilder& code;
        const char* line;
    };
    const Case cases[] = {{tag34, "Unknown tag 0022\n"}, {tag259, "Unknown tag 0103\n"}};
    for (const Case& c : cases) {
        const DecodedScript d = decodeFile(c.code.script(ScriptHeader{c.code.offset(), 0}));
        EXPECT_EQ(d.result, 1) << c.line;
        EXPECT_EQ(d.text, std::string("int       Gint1       = 1;\n") + c.line) << c.line;
        EXPECT_EQ(d.messages, c.line) << c.line;
    }
}

}  // namespace
}  // namespace kovrin
