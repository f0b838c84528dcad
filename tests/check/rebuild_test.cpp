// Golden reports of the checker on whole scripts: the bundled examples, and
// hand-built scripts whose decompiled text means something else than the
// code, or does not compile, or that a user has edited.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "check/check.hpp"
#include "check/report.hpp"
#include "example_scripts.hpp"
#include "format/opcodes.hpp"
#include "support/code_builder.hpp"

namespace kovrin::check {
namespace {

using test::CodeBuilder;
using Bytes = std::vector<std::uint8_t>;

std::string rebuiltReport(const Bytes& file) {
    return formatReport("t.slc", checkRebuilt(file, "t.slc").verdict);
}

std::string sourceReport(const Bytes& file, const std::string& source) {
    return formatReport("t.slc", checkSource(file, source, "t.slt"));
}

TEST(Rebuild, BundledExamplesAreRebuiltFaithfully) {
    std::string reports;
    for (const examples::ExampleScript& example : examples::exampleScripts()) {
        reports += formatReport(example.name + ".slc",
                                checkRebuilt(example.bytes, example.name + ".slc").verdict);
    }
    EXPECT_EQ(reports,
              "hello.slc: 1 function, 0 globals: all rebuilt faithfully\n"
              "callbbs.slc: 2 functions, 3 globals: all rebuilt faithfully\n"
              "retry.slc: 1 function, 0 globals: all rebuilt faithfully\n");
}

// while ( 1 ) { while ( 2 ) { goto past the outer loop; } }
// The goto's target is the end of the outer loop, whose body is being
// decoded; a break there would leave the inner loop only, so the text
// keeps the goto, and its label.
TEST(Rebuild, GotoOutOfTwoLoopsStaysAGoto) {
    CodeBuilder b;
    b.label("main").label("outer").op(op::Int8Lit).u8(1).jump(op::CondJump, "outerEnd");
    b.label("inner").op(op::Int8Lit).u8(2).jump(op::CondJump, "innerEnd");
    b.jump(op::Goto, "outerEnd");
    b.jump(op::Jump, "inner");
    b.label("innerEnd").jump(op::Jump, "outer");
    b.label("outerEnd").endFunction();
    const RebuildCheck check = checkRebuilt(b.script("main"), "t.slc");
    EXPECT_EQ(formatReport("t.slc", check.verdict), "t.slc: 1 function, 0 globals: all rebuilt faithfully\n");
}

// main() { Gint1; } with the global's record behind main: kovrin names it
// once it has read the record.
TEST(Rebuild, GlobalReferredToBeforeItsRecord) {
    CodeBuilder b;
    b.label("main").op(op::GlobalRef).ref("g").op(op::ExprStatement).endFunction();
    b.label("g").op(op::GlobalInt).i32(5);
    EXPECT_EQ(rebuiltReport(b.script("main")),
              "t.slc: 1 function, 1 global: all rebuilt faithfully\n");
}

// main() is fine; Func2 fails to decode, in each of the two ways a
// function can: a conditional jump without a condition (its instructions
// can still be read, so the record behind it is known and not reached), and
// a byte that is no instruction (nothing behind it can be read). A record
// that begins with no record tag stops the script as well, whether the
// compiler finds one error on kovrin's line for it or two.
TEST(Rebuild, FunctionThatCannotBeDecoded) {
    CodeBuilder noCondition;
    noCondition.label("main").op(op::Int8Lit).u8(1).op(op::ExprStatement).endFunction();
    noCondition.op(op::Int8Lit).u8(2).op(op::ExprStatement).jump(op::CondJump, "end");
    noCondition.label("end").endFunction();
    noCondition.op(op::GlobalInt).i32(5);
    EXPECT_EQ(rebuiltReport(noCondition.script("main")),
              "t.slc: 2 functions, 1 global: 1 of 3 rebuilt faithfully\n"
              "t.slc: Func2: not rebuilt: kovrin could not decode it; line 27 of the rebuilt "
              "source does not compile: expected '}' before the end of the source\n"
              "t.slc: Gint1: not rebuilt: kovrin stopped decoding the script before it\n");

    CodeBuilder unknown;
    unknown.label("main").op(op::Int8Lit).u8(1).op(op::ExprStatement).endFunction();
    unknown.op(op::Int8Lit).u8(2).op(op::ExprStatement).op(0x22).endFunction();
    unknown.op(op::GlobalInt).i32(5);
    EXPECT_EQ(rebuiltReport(unknown.script("main")),
              "t.slc: 2 functions, 0 globals: 1 of 2 rebuilt faithfully\n"
              "t.slc: Func2: not rebuilt: kovrin could not decode it; line 27 of the rebuilt "
              "source (\"Unknown tag 0022\") does not compile: 'Unknown' was not declared\n");

    for (const unsigned tag : {0x22u, 0x7Eu}) {
        CodeBuilder noRecord;
        noRecord.label("main").op(op::Int8Lit).u8(1).op(op::ExprStatement).endFunction();
        noRecord.op(tag).op(op::GlobalInt).i32(5);
        char expected[200];
        std::snprintf(expected, sizeof expected,
                      "t.slc: 1 function, 0 globals: 1 of 1 rebuilt faithfully\n"
                      "t.slc: at 0005 kovrin stopped decoding the script: no record begins with %04X, "
                      "and nothing behind it was rebuilt\n",
                      tag);
        EXPECT_EQ(rebuiltReport(noRecord.script("main")), expected) << tag;
    }
}

// main() calls Func2, which lies behind Func3, which kovrin cannot decode:
// main's text calls a function the text never defines, so it does not
// compile either. Each is left with an empty body in turn, and the rest
// compared.
TEST(Rebuild, FunctionCallingOneThatWasNeverReached) {
    CodeBuilder b;
    b.label("main").op(op::ArgsStart).op(op::CallScript).ref("f3").op(op::ExprStatement);
    b.op(op::Int8Lit).u8(7).op(op::ExprStatement).endFunction();
    b.label("g").op(op::GlobalInt).i32(1);
    b.label("f2").op(op::GlobalRef).ref("g").op(op::ExprStatement).jump(op::CondJump, "f2end");
    b.label("f2end").endFunction();
    b.label("f3").op(op::Int8Lit).u8(3).op(op::ExprStatement).endFunction();
    EXPECT_EQ(rebuiltReport(b.script("main")),
              "t.slc: 3 functions, 1 global: 1 of 4 rebuilt faithfully\n"
              "t.slc: main: not rebuilt: line 20 of the rebuilt source (\"Func2();\") does not "
              "compile: 'Func2' was not declared\n"
              "t.slc: Func3: not rebuilt: kovrin could not decode it; line 29 of the rebuilt "
              "source does not compile: expected '}' before the end of the source\n"
              "t.slc: Func2: not rebuilt: kovrin stopped decoding the script before it\n");
}

// main() calls the function whose record is last, then the one in between:
// each is named at its first call, and a script rebuilt faithfully tells
// its functions by the names its text gives them, though no difference
// is told.
TEST(Rebuild, FunctionsNamedAtTheirFirstCallWhenRebuiltFaithfully) {
    CodeBuilder b;
    b.label("main").op(op::ArgsStart).op(op::CallScript).ref("last").op(op::ExprStatement);
    b.op(op::ArgsStart).op(op::CallScript).ref("between").op(op::ExprStatement).endFunction();
    b.label("between").op(op::Int8Lit).u8(1).op(op::ExprStatement).endFunction();
    b.label("last").op(op::Int8Lit).u8(2).op(op::ExprStatement).endFunction();
    const RebuildCheck check = checkRebuilt(b.script("main"), "t.slc");
    std::string names;
    for (const ItemVerdict& item : check.verdict.items) {
        names += item.name + (item.verdict == Verdict::Faithful ? " faithful\n" : " not faithful\n");
    }
    EXPECT_EQ(names, "main faithful\nFunc3 faithful\nFunc2 faithful\n");
}

// A script and sources written by hand against it.
Bytes editedScript() {
    // int Gint1 = 3;
    // main() { int Lint1 = 0; while ( Lint1 < Gint1 ) { Lint1 = Lint1 + 1; prints( "x" ); } Func1( Lint1 ); }
    // Func1( int fp1 ) { return( fp1 * 2 ); }
    CodeBuilder b;
    b.label("g").op(op::GlobalInt).i32(3);
    b.label("main").op(op::LocalInt).i32(0);
    b.label("test").op(op::LocalIntRef).i16(-5).op(op::GlobalRef).ref("g").op(10);
    b.jump(op::CondJump, "end");
    b.op(op::LocalIntRef).i16(-5).op(op::LocalIntRef).i16(-5).op(op::Int8Lit).u8(1).op(8);
    b.op(op::AssignSwapped).op(op::ExprStatement);
    b.op(op::ArgsStart).op(op::StringLit).str8("x").op(op::CallBuiltin).u16(0x3151);
    b.op(op::ExprStatement).jump(op::Jump, "test");
    b.label("end").op(op::ArgsStart).op(op::LocalIntRef).i16(-5).op(op::CallScript).ref("f");
    b.op(op::ExprStatement).endFunction();
    b.label("f").op(op::LocalIntRef).i16(0).op(op::Int8Lit).u8(2).op(5);
    b.op(kAmpersandByte).endFunction();
    return b.script("main");
}

TEST(Rebuild, EditedSourceThatIsStillEquivalent) {
    const std::string renamedCommentedReflowed =
        "// How many times to say x.\r\n"
        "int times = 3;\r\n"
        "\r\n"
        "main()\r\n"
        "{\r\n"
        "  int count = 0;   /* how far we are */\r\n"
        "  while (count < times) { count = count + 1; prints(\"x\"); }\r\n"
        "  twice(count);\r\n"
        "}\r\n"
        "\r\n"
        "twice(int n) { return n * 2; }\r\n";
    EXPECT_EQ(sourceReport(editedScript(), renamedCommentedReflowed),
              "t.slc: 2 functions, 1 global: all rebuilt faithfully\n");
}

TEST(Rebuild, EditedSourceThatIsNotEquivalent) {
    const std::string operatorChanged =
        "int times = 3;\n"
        "main()\n"
        "{\n"
        "  int count = 0;\n"
        "  while ( count <= times )\n"
        "  {\n"
        "    count = count + 1;\n"
        "    prints( \"x\" );\n"
        "  }\n"
        "  twice( count );\n"
        "}\n"
        "twice( int n ) { return( n * 2 ); }\n";
    EXPECT_EQ(sourceReport(editedScript(), operatorChanged),
              "t.slc: 2 functions, 1 global: 2 of 3 rebuilt faithfully\n"
              "t.slc: main: at 0010 the compiled script applies \"<\"; line 5 of t.slt (\"while "
              "( count <= times )\") applies \"<=\"\n");

    const std::string statementMoved =
        "int times = 3;\n"
        "main()\n"
        "{\n"
        "  int count = 0;\n"
        "  while ( count < times )\n"
        "  {\n"
        "    prints( \"x\" );\n"
        "    count = count + 1;\n"
        "  }\n"
        "  twice( count );\n"
        "}\n"
        "twice( int n ) { return( n * 2 ); }\n";
    EXPECT_EQ(sourceReport(editedScript(), statementMoved),
              "t.slc: 2 functions, 1 global: 2 of 3 rebuilt faithfully\n"
              "t.slc: main: at 0014 the compiled script refers to the int local Lint1; line 7 "
              "of t.slt (\"prints( \"x\" );\") begins a call's arguments\n");

    EXPECT_EQ(sourceReport({1, 2, 3}, "main() { }\n"),
              "t.slc: 0 functions, 0 globals: not rebuilt: not a compiled SALT script\n");
    EXPECT_EQ(rebuiltReport({}),
              "t.slc: 0 functions, 0 globals: not rebuilt: not a compiled SALT script\n");
    EXPECT_EQ(sourceReport(editedScript(), "main() { x; }\n"),
              "t.slc: 2 functions, 1 global: not rebuilt: line 1 of t.slt (\"main() { x; }\") "
              "does not compile: 'x' was not declared\n");
}

}  // namespace
}  // namespace kovrin::check
