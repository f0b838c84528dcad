// Golden tests of a function's frame: local declarations with their names
// and storage keys, the parameter list found from the references, and the
// texts written for references that no declaration resolves.
#include <gtest/gtest.h>

#include "decoder/decoded_script.hpp"
#include "format/opcodes.hpp"

namespace kovrin {
namespace {

using test::CodeBuilder;
using test::decodeBuilt;
using test::DecodedScript;

// int, str of size 80, int: the storage keys are 5, 88 and 93, referenced
// negated. Only parameter position 2 is referenced, first as a string: the
// positions before it are ints, and a later int reference does not retype
// it.
TEST(Frame, LocalsAndParameters) {
    CodeBuilder b;
    b.label("main");
    b.op(op::LocalInt).i32(7);
    b.op(op::LocalStr).sized8(80, "Hi");
    b.op(op::LocalInt).i32(-1);
    b.op(op::LocalIntRef).i16(-93).op(op::LocalIntRef).i16(-5).op(op::Assign).op(op::ExprStatement);
    b.op(op::LocalStrRef).i16(-88).op(op::ExprStatement);
    b.op(op::LocalStrRef).i16(2).op(op::ExprStatement);
    b.op(op::LocalIntRef).i16(2).op(op::ExprStatement);
    b.endFunction();
    const DecodedScript d = decodeBuilt(b, "main");
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.text,
              "\n"
              "main( int fp1, int fp2, str fp3 )\n"
              "{\n"
              "  int       Lint1       = 7;\n"
              "  str       Lstring2   [  80] = \"Hi\";\n"
              "  int       Lint3       = -1;\n"
              "\n"
              "  Lint1 = Lint3;\n"
              "  Lstring2;\n"
              "  fp3;\n"
              "  fp3;\n"
              "}\n"
              "\n");
    EXPECT_EQ(d.messages, "");
}

// A global reference to an offset no global record has, and a local
// reference to a key declared only in an earlier function, take no name;
// the global declared after them is numbered as if they had not occurred.
TEST(Frame, UnknownGlobalsAndLocals) {
    CodeBuilder b;
    b.label("g1").op(op::GlobalInt).i32(3);
    b.label("main");
    b.op(op::LocalInt).i32(0);
    b.op(op::LocalIntRef).i16(-5).op(op::GlobalRef2).ref("g1").op(8).op(op::ExprStatement);
    b.endFunction();
    b.op(op::LocalIntRef).i16(-5).op(op::GlobalRef).ref("main").op(op::Assign).op(op::ExprStatement);
    b.endFunction();
    b.op(op::GlobalInt).i32(4);
    const DecodedScript d = decodeBuilt(b, "main");
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.text,
              "int       Gint1       = 3;\n"
              "\n"
              "main()\n"
              "{\n"
              "  int       Lint1       = 0;\n"
              "\n"
              "  Lint1 + Gint1;\n"
              "}\n"
              "\n"
              "\n"
              "Func2()\n"
              "{\n"
              "  ??UNKNOWN_GLOBAL?? = ??UNKNOWN_LOCAL??;\n"
              "}\n"
              "\n"
              "int       Gint2       = 4;\n");
    EXPECT_EQ(d.messages, "");
}

}  // namespace
}  // namespace kovrin
