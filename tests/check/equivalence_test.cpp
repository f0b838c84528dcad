// Which differences between two compiled scripts count. Each case is a pair
// of scripts built byte by byte; the encodings that the reader and the
// decompiler treat alike must compare equal, and the few real differences
// must be found at their first instruction and told in words. The whole
// report of every pair is compared.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "check/canonical.hpp"
#include "check/compare.hpp"
#include "check/report.hpp"
#include "format/opcodes.hpp"
#include "support/code_builder.hpp"

namespace kovrin::check {
namespace {

using test::CodeBuilder;
using Bytes = std::vector<std::uint8_t>;

ScriptVerdict verdictOf(const Bytes& original, const Bytes& rebuilt) {
    return compareScripts(canonicalForm(original), SourceLines("the compiled script", "", {}),
                          canonicalForm(rebuilt), SourceLines("the rebuilt script", "", {}));
}

std::string reportOf(const Bytes& original, const Bytes& rebuilt) {
    return formatReport("t.slc", verdictOf(original, rebuilt));
}

// int Gint1 = 7;  main() { Gint1 = 5; while ( Gint1 ) { Gint1 = Gint1 - 1; } prints( "Hi" ); }
// written in the encoding that the pieces choose.
struct Encoding {
    bool marks = false;           // a statement mark before every statement
    bool noOps = false;           // a no-op after every literal
    unsigned literalWidth = 1;    // 1, 2 or 4 bytes for integer literals
    unsigned globalRef = op::GlobalRef;
    bool swappedAssign = false;   // 56 with the target first, instead of 21
    unsigned stringPadding = 0;   // zero bytes after the texts
    unsigned filler = 0;          // zero bytes between the records
    bool longGlobal = false;      // the str global with a 2-byte size
    bool globalsLast = false;     // the global records after the function
};

CodeBuilder& intLiteral(CodeBuilder& b, const Encoding& e, int value) {
    switch (e.literalWidth) {
    case 1: b.op(op::Int8Lit).u8(static_cast<unsigned>(value)); break;
    case 2: b.op(op::Int16Lit).i16(static_cast<std::int16_t>(value)); break;
    default: b.op(op::Int32Lit).i32(value); break;
    }
    if (e.noOps) b.op(op::NoEffect);
    return b;
}

CodeBuilder& global(CodeBuilder& b, const Encoding& e) {
    return b.op(e.globalRef).ref("gint");
}

// target = value, each given as the code that pushes it.
void assign(CodeBuilder& b, const Encoding& e, const std::function<void()>& target,
            const std::function<void()>& value) {
    if (e.swappedAssign) {
        target();
        value();
        b.op(op::AssignSwapped);
    } else {
        value();
        target();
        b.op(op::Assign);
    }
}

void globals(CodeBuilder& b, const Encoding& e) {
    b.label("gint").op(op::GlobalInt).i32(7);
    b.fill(e.filler, 0);
    if (e.longGlobal) {
        b.label("gstr").op(op::GlobalStr16).sized16(static_cast<std::uint16_t>(8), "Ho");
    } else {
        b.label("gstr").op(op::GlobalStr8).sized8(8, "Ho");
    }
    b.fill(e.filler, 0);
}

Bytes program(const Encoding& e) {
    CodeBuilder b;
    if (!e.globalsLast) globals(b, e);
    const auto mark = [&] {
        if (e.marks) b.op(op::StatementStart);
    };
    // A record cannot begin with a mark: at its place a zero byte is filler.
    b.label("main");
    assign(b, e, [&] { global(b, e); }, [&] { intLiteral(b, e, 5); });
    b.op(op::ExprStatement);
    mark();
    b.label("test");
    global(b, e).jump(op::CondJump, "end");
    mark();
    assign(b, e, [&] { global(b, e); },
           [&] {
               global(b, e);
               intLiteral(b, e, 1).op(9);
           });
    b.op(op::ExprStatement).jump(op::Jump, "test");
    b.label("end");
    mark();
    b.op(op::ArgsStart).op(op::StringLit).sized8(2 + e.stringPadding, "Hi");
    b.op(op::CallBuiltin).u16(0x3151).op(op::ExprStatement);
    b.endFunction();
    b.fill(e.filler, 0);
    if (e.globalsLast) globals(b, e);
    return b.script("main");
}

TEST(Equivalence, EncodingsThatTheReaderTreatsAlikeDoNotCount) {
    const Bytes plain = program({});
    struct Case {
        const char* what;
        Encoding encoding;
    };
    const Case cases[] = {
        {"statement marks", {.marks = true}},
        {"no-ops", {.noOps = true}},
        {"2-byte literals", {.literalWidth = 2}},
        {"4-byte literals", {.literalWidth = 4}},
        {"global reference 30", {.globalRef = op::GlobalRef2}},
        {"assignment 56 with the target first", {.swappedAssign = true}},
        {"zero bytes after a string's text", {.stringPadding = 3}},
        {"filler between records (every offset moves)", {.filler = 2}},
        {"a str global with a 2-byte size", {.longGlobal = true}},
        {"global records after the function", {.globalsLast = true}},
        {"all at once",
         {true, true, 4, op::GlobalRef2, true, 1, 1, true, true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reportOf(plain, program(c.encoding)),
                  "t.slc: 1 function, 2 globals: all rebuilt faithfully\n")
            << c.what;
    }
}

TEST(Equivalence, HeaderFreeBytesAndMagicBitSevenDoNotCount) {
    Bytes other = program({});
    other[0] = 0x8B;
    other[4] = 0x12;
    other[5] = 0x34;
    other[8] = 0xFF;
    other[9] = 0x01;
    EXPECT_EQ(reportOf(program({}), other), "t.slc: 1 function, 2 globals: all rebuilt faithfully\n");
}

// main() { 1; return; 2; } with the return in each of the forms the reader
// delivers alike: a lone '&', '&' with the jump that carries it out, and a
// jump onto the 'B' of the end instruction.
TEST(Equivalence, ReturnFormsDoNotCount) {
    const auto build = [](int form) {
        CodeBuilder b;
        b.label("main").op(op::Int8Lit).u8(1).op(op::ExprStatement);
        switch (form) {
        case 0: b.op(kAmpersandByte); break;
        case 1: b.op(kAmpersandByte).jump(op::Goto, "end"); break;
        default: b.jump(op::Goto, "B"); break;
        }
        b.op(op::Int8Lit).u8(2).op(op::ExprStatement);
        b.label("end").op(kAmpersandByte).label("B").op(kEndByte);
        return b.script("main");
    };
    for (int form : {1, 2}) {
        EXPECT_EQ(reportOf(build(0), build(form)),
                  "t.slc: 1 function, 0 globals: all rebuilt faithfully\n")
            << form;
    }
}

// A jump to a statement mark is a jump to the statement behind it.
TEST(Equivalence, JumpTargetsCompareAsTheInstructionTheyReach) {
    CodeBuilder toMark;
    toMark.label("main").op(op::Int8Lit).u8(1).jump(op::CondJump, "end");
    toMark.op(op::Int8Lit).u8(2).op(op::ExprStatement);
    toMark.label("end").op(op::StatementStart).op(op::NoEffect).op(op::Int8Lit).u8(3);
    toMark.op(op::ExprStatement).endFunction();
    CodeBuilder toStatement;
    toStatement.label("main").op(op::Int8Lit).u8(1).jump(op::CondJump, "end");
    toStatement.op(op::Int8Lit).u8(2).op(op::ExprStatement);
    toStatement.label("end").op(op::Int8Lit).u8(3).op(op::ExprStatement).endFunction();
    EXPECT_EQ(reportOf(toMark.script("main"), toStatement.script("main")),
              "t.slc: 1 function, 0 globals: all rebuilt faithfully\n");

    // A jump into the middle of an instruction is that instruction and how
    // far into it, wherever the instruction stands.
    const auto inside = [](bool mark, int into) {
        CodeBuilder b;
        b.label("main").op(op::Int8Lit).u8(1).op(op::ExprStatement);
        if (mark) b.op(op::StatementStart);
        b.label("lit").op(op::Int16Lit).i16(5).op(op::ExprStatement);
        b.op(kJumpByte).ref("lit", into).endFunction();
        return b.script("main");
    };
    EXPECT_EQ(reportOf(inside(false, 1), inside(true, 1)),
              "t.slc: 1 function, 0 globals: all rebuilt faithfully\n");
    EXPECT_EQ(reportOf(inside(false, 1), inside(true, 2)),
              "t.slc: 1 function, 0 globals: 0 of 1 rebuilt faithfully\n"
              "t.slc: main: at 0007 the compiled script jumps to 0004; at 0008 the rebuilt "
              "script jumps to 0006\n");
}

// The same function with one thing changed: each is found at its first
// instruction and told in words.
TEST(Equivalence, RealDifferencesCount) {
    // main() { Gint1 = a OP b; goto (first or second statement); prints( "text" ); }
    struct Variant {
        bool swapOperands = false;
        bool swappedAssign = false;  // the same assignment as 56
        const char* jumpTo = "first";
        int literal = 5;
        const char* text = "Hi";
        unsigned operatorCode = 9;
    };
    const auto build = [](const Variant& v) {
        CodeBuilder b;
        b.label("gint").op(op::GlobalInt).i32(0);
        b.label("main").label("first");
        const int a = v.swapOperands ? 2 : v.literal;
        const int c = v.swapOperands ? v.literal : 2;
        if (v.swappedAssign) b.op(op::GlobalRef).ref("gint");
        b.op(op::Int8Lit).u8(static_cast<unsigned>(a)).op(op::Int8Lit).u8(static_cast<unsigned>(c));
        b.op(v.operatorCode);
        if (!v.swappedAssign) b.op(op::GlobalRef).ref("gint");
        b.op(v.swappedAssign ? op::AssignSwapped : op::Assign).op(op::ExprStatement);
        b.label("second").op(op::Int8Lit).u8(1).op(op::ExprStatement);
        b.jump(op::Goto, v.jumpTo);
        b.op(op::ArgsStart).op(op::StringLit).str8(v.text).op(op::CallBuiltin).u16(0x3151);
        b.op(op::ExprStatement).endFunction();
        return b.script("main");
    };
    const Bytes original = build({});
    struct Case {
        const char* what;
        Variant variant;
        DifferenceKind kind;
        std::string report;
    };
    const std::string head = "t.slc: 1 function, 1 global: 1 of 2 rebuilt faithfully\nt.slc: main: ";
    const Case cases[] = {
        {"operand order", {.swapOperands = true}, DifferenceKind::Operand,
         head + "at 0005 the compiled script pushes the integer 5; at 0005 the rebuilt script "
                "pushes the integer 2\n"},
        {"operand order against the other assignment form",
         {.swapOperands = true, .swappedAssign = true}, DifferenceKind::Operand,
         head + "at 0005 the compiled script pushes the integer 5; at 0008 the rebuilt script "
                "pushes the integer 2\n"},
        {"operator", {.operatorCode = 8}, DifferenceKind::Instruction,
         head + "at 0009 the compiled script applies \"-\"; at 0009 the rebuilt script applies "
                "\"+\"\n"},
        {"jump target", {.jumpTo = "second"}, DifferenceKind::JumpTarget,
         head + "at 0012 the compiled script jumps to 0005; at 0012 the rebuilt script jumps "
                "to 000F\n"},
        {"literal value", {.literal = 6}, DifferenceKind::Operand,
         head + "at 0005 the compiled script pushes the integer 5; at 0005 the rebuilt script "
                "pushes the integer 6\n"},
        {"string text", {.text = "Ho"}, DifferenceKind::Operand,
         head + "at 0016 the compiled script pushes the string \"Hi\"; at 0016 the rebuilt "
                "script pushes the string \"Ho\"\n"},
    };
    for (const Case& c : cases) {
        const ScriptVerdict verdict = verdictOf(original, build(c.variant));
        EXPECT_EQ(formatReport("t.slc", verdict), c.report) << c.what;
        ASSERT_EQ(verdict.items.size(), 2u);
        EXPECT_EQ(verdict.items[1].kind, c.kind) << c.what;
    }
    // And the assignment written the other way round is the same.
    EXPECT_EQ(reportOf(original, build({.swappedAssign = true})),
              "t.slc: 1 function, 1 global: all rebuilt faithfully\n");
}

// Where the lines are known, the rebuilt one is named and quoted, and the
// compiled instruction's own line is given when it is another one.
TEST(Equivalence, DifferencesNameTheirSourceLines) {
    const auto build = [](unsigned value) {
        CodeBuilder b;
        b.label("main").op(op::Int8Lit).u8(1).op(op::ExprStatement);
        b.op(op::Int8Lit).u8(value).op(op::ExprStatement).endFunction();
        return b.script("main");
    };
    const std::string text = "main()\n{\n  1;\n    2;   \n}\n";
    const auto report = [&](std::uint32_t originalLine) {
        const ScriptVerdict verdict = compareScripts(
            canonicalForm(build(2)), SourceLines("the compiled script", "", {{3, originalLine}}),
            canonicalForm(build(3)), SourceLines("the rebuilt source", text, {{3, 4}}));
        return formatReport("t.slc", verdict);
    };
    EXPECT_EQ(report(4),
              "t.slc: 1 function, 0 globals: 0 of 1 rebuilt faithfully\n"
              "t.slc: main: at 0003 the compiled script pushes the integer 2; line 4 of the "
              "rebuilt source (\"2;\") pushes the integer 3\n");
    EXPECT_EQ(report(3),
              "t.slc: 1 function, 0 globals: 0 of 1 rebuilt faithfully\n"
              "t.slc: main: at 0003 (line 3) the compiled script pushes the integer 2; line 4 of "
              "the rebuilt source (\"2;\") pushes the integer 3\n");
}

TEST(Equivalence, GlobalsCompareByKindSizeAndValue) {
    const auto build = [](unsigned kind, std::int32_t value, unsigned size, const char* text) {
        CodeBuilder b;
        b.op(op::GlobalInt).i32(1);
        if (kind == op::GlobalInt) {
            b.op(op::GlobalInt).i32(value);
        } else {
            b.op(op::GlobalStr8).sized8(size, text);
        }
        b.label("main").endFunction();
        return b.script("main");
    };
    const Bytes original = build(op::GlobalInt, 5, 0, "");
    const std::string head = "t.slc: 1 function, 2 globals: 2 of 3 rebuilt faithfully\nt.slc: Gint2: ";
    EXPECT_EQ(reportOf(original, build(op::GlobalInt, 6, 0, "")),
              head + "at 0005 the compiled script declares an int global holding 5; at 0005 "
                     "the rebuilt script declares an int global holding 6\n");
    EXPECT_EQ(reportOf(original, build(op::GlobalStr8, 0, 4, "ab")),
              head + "at 0005 the compiled script declares an int global holding 5; at 0005 "
                     "the rebuilt script declares a str global of size 4 holding \"ab\"\n");
    const Bytes str = build(op::GlobalStr8, 0, 4, "ab");
    EXPECT_EQ(reportOf(str, build(op::GlobalStr8, 0, 5, "ab")),
              "t.slc: 1 function, 2 globals: 2 of 3 rebuilt faithfully\nt.slc: Gstring2: at 0005 "
              "the compiled script declares a str global of size 4 holding \"ab\"; at 0005 the "
              "rebuilt script declares a str global of size 5 holding \"ab\"\n");
}

// Records that only one side has, and main in another place.
TEST(Equivalence, MissingAndExtraRecords) {
    CodeBuilder one;
    one.op(op::GlobalInt).i32(1);
    one.label("main").endFunction();
    CodeBuilder two;
    two.label("f").endFunction();
    two.label("main").endFunction();
    two.op(op::GlobalInt).i32(2);
    two.op(op::GlobalInt).i32(1);
    EXPECT_EQ(reportOf(one.script("main"), two.script("main")),
              "t.slc: 1 function, 1 global: 1 of 2 rebuilt faithfully\n"
              "t.slc: Gint1: at 0000 the compiled script declares an int global holding 1; at "
              "0004 the rebuilt script declares an int global holding 2\n"
              "t.slc: at 0002 the rebuilt script defines a function more than the compiled "
              "script has\n"
              "t.slc: at 0009 the rebuilt script declares an int global holding 1, one more "
              "than the compiled script has\n"
              "t.slc: main is its function number 1 in the compiled script and its function "
              "number 2 in the rebuilt script\n");
    EXPECT_EQ(reportOf(two.script("main"), one.script("main")),
              "t.slc: 2 functions, 2 globals: 1 of 4 rebuilt faithfully\n"
              "t.slc: main: at 0002 the compiled script defines main; the rebuilt script has "
              "no function in its place\n"
              "t.slc: Gint1: at 0004 the compiled script declares an int global holding 2; at "
              "0000 the rebuilt script declares an int global holding 1\n"
              "t.slc: Gint2: at 0009 the compiled script declares an int global holding 1; the "
              "rebuilt script has no global in its place\n"
              "t.slc: main is its function number 2 in the compiled script and its function "
              "number 1 in the rebuilt script\n");
}

}  // namespace
}  // namespace kovrin::check
