// The code the compiler writes for each construct, byte for byte: the
// layouts the decoder reads back as the same statements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/compile.hpp"
#include "format/opcodes.hpp"
#include "support/code_builder.hpp"

namespace kovrin {
namespace {

using test::CodeBuilder;

struct Case {
    const char* what;
    const char* source;
    CodeBuilder expected;  // "main" labels main's first instruction
};

std::vector<Case> cases() {
    std::vector<Case> all;
    {
        CodeBuilder b;
        b.label("main").endFunction();
        all.push_back({"an empty main", "main()\n{\n}\n", b});
    }
    {
        // C's precedence; an assignment is target, value, 56.
        CodeBuilder b;
        b.label("g").op(op::GlobalInt).i32(-7);
        b.label("main").op(op::GlobalRef).ref("g").op(op::Int8Lit).u8(1).op(op::Int8Lit).u8(2)
            .op(op::Int8Lit).u8(3).op(5).op(8).op(op::AssignSwapped).op(op::ExprStatement)
            .endFunction();
        all.push_back({"precedence", "int x = -7;\nmain() { x = 1 + 2 * 3; }", b});
    }
    {
        // The narrowest width of each literal; "-5" is a literal, "- 5" a negation.
        CodeBuilder b;
        b.label("main")
            .op(op::Int8Lit).u8(255).op(op::ExprStatement)
            .op(op::Int16Lit).i16(256).op(op::ExprStatement)
            .op(op::Int16Lit).i16(-32768).op(op::ExprStatement)
            .op(op::Int32Lit).i32(-32769).op(op::ExprStatement)
            .op(op::Int32Lit).i32(2147483647).op(op::ExprStatement)
            .op(op::Int32Lit).i32(-2147483647 - 1).op(op::ExprStatement)
            .op(op::Int8Lit).u8(5).op(op::Negate).op(op::ExprStatement)
            .op(op::Int16Lit).i16(-5).op(op::Int8Lit).u8(1).op(9).op(op::ExprStatement)
            .endFunction();
        all.push_back({"literals",
                       "main() { 255; 256; -32768; -32769; 2147483647; -2147483648; - 5; -5 - 1; }", b});
    }
    {
        // Arguments are pushed from the last to the first; strings keep one
        // zero byte; Telix names and kovrin's fallback texts for them.
        CodeBuilder b;
        b.label("main").op(op::ArgsStart).op(op::PredefInt).u8(36).op(op::PredefStr).u8(22)
            .op(op::StringLit).str8("a^\"\x1E").op(op::CallBuiltin).u16(0x3151).op(op::ExprStatement)
            .op(op::ArgsStart).op(op::CallBuiltin).u16(0xFFFF).op(op::ExprStatement)
            .endFunction();
        all.push_back({"calls",
                       "main() { prints( \"a^^^\"^030\", _telix_dir, PredefInt:36 ); PredefFunc:-1(); }", b});
    }
    {
        // Parameters by position, locals by the negated size of local
        // storage after them; calls of script functions by offset, also
        // ahead of the definition.
        CodeBuilder c;
        c.label("main").op(op::ArgsStart).op(op::StringLit).str8("z").op(op::Int8Lit).u8(1)
            .op(op::CallScript).ref("f").op(op::ExprStatement).endFunction();
        c.label("f").op(op::LocalInt).i32(5).op(op::LocalStr).sized8(3, "hi").op(0)
            .op(op::LocalInt).i32(0)
            .op(op::LocalIntRef).i16(-5).op(op::LocalIntRef).i16(0).op(op::AssignSwapped).op(op::ExprStatement)
            .op(op::LocalStrRef).i16(-11).op(op::LocalStrRef).i16(1).op(op::AssignSwapped).op(op::ExprStatement)
            .op(op::LocalIntRef).i16(-16).op(kJumpByte).ref("end", 1).label("end").endFunction();
        all.push_back({"frames",
                       "main() { f( 1, \"z\" ); }\n"
                       "f( int a, str b )\n{\n  int x = 5;\n  str s[3] = \"hi\";\n\n  int y;\n"
                       "  x = a;\n  s = b;\n  return( y );\n}\n",
                       c});
    }
    {
        CodeBuilder c;
        c.label("main")
            .op(op::Int8Lit).u8(1).op(op::ExprStatement)
            .op(0).label("w").op(op::Int8Lit).u8(2).jump(op::CondJump, "wend")
            .op(kJumpByte).ref("wend").op(kJumpByte).ref("w")
            .jump(op::Jump, "w").label("wend")
            .op(op::Int8Lit).u8(3).jump(op::CondJump, "else")
            .op(op::Int8Lit).u8(4).op(op::ExprStatement).jump(op::Jump, "fi")
            .label("else").op(op::Int8Lit).u8(5).op(op::ExprStatement).label("fi")
            .label("do").op(kAmpersandByte).jump(op::CondJump, "then")
            .op(kJumpByte).ref("dend").op(kJumpByte).ref("test").label("then")
            .label("test").op(op::Int8Lit).u8(6).jump(op::DoWhileTest, "do").label("dend")
            .label("do2").op(kJumpByte).ref("L").op(op::Int8Lit).u8(7).jump(op::DoWhileTest, "do2")
            .op(0).label("L")
            .endFunction();
        all.push_back({"control flow",
                       "main()\n{\n  1;\n  while ( 2 ) { break; continue; }\n"
                       "  if ( 3 ) 4; else 5;\n"
                       "  do { if ( ) { break; continue; } } while ( 6 );\n"
                       "  do goto L; while ( 7 );\nL:\n}\n",
                       c});
    }
    {
        // A function's record cannot begin with a '+' that reads as a
        // continue or a break, nor with a statement mark (filler between
        // records): a 49 stands in front of such a jump, and the mark that
        // would part two loops beginning together is left out.
        CodeBuilder whole;
        whole.label("main").op(op::NoEffect).op(kJumpByte).ref("test")
            .label("test").op(op::Int8Lit).u8(1).jump(op::DoWhileTest, "main").endFunction()
            .label("f").op(op::NoEffect).op(kJumpByte).ref("end2")
            .op(op::Int8Lit).u8(1).jump(op::DoWhileTest, "f").label("end2").endFunction()
            .label("g").op(op::Int8Lit).u8(2).op(op::ExprStatement).op(op::Int8Lit).u8(3)
            .jump(op::DoWhileTest, "g").op(op::Int8Lit).u8(4).jump(op::DoWhileTest, "g").endFunction();
        all.push_back({"first instructions",
                       "main() { do { continue; } while ( 1 ); }\n"
                       "f() { do { break; } while ( 1 ); }\n"
                       "g() { do { do { 2; } while ( 3 ); } while ( 4 ); }\n",
                       whole});
    }
    {
        // A global declared further down the file: the reference is to its
        // record.
        CodeBuilder b;
        b.label("main").op(op::GlobalRef).ref("g").op(op::Int8Lit).u8(1).op(op::AssignSwapped)
            .op(op::ExprStatement).endFunction();
        b.label("g").op(op::GlobalInt).i32(5);
        all.push_back({"a global declared further on", "main() { G = 1; }\nint G = 5;\n", b});
    }
    return all;
}

TEST(CompilerEncoding, EachConstructHasItsLayout) {
    for (const Case& c : cases()) {
        const Compiled compiled = compile(c.source);
        ASSERT_TRUE(compiled.ok()) << c.what << ": " << compiled.errors.front().message;
        EXPECT_EQ(compiled.bytes, c.expected.script("main")) << c.what;
    }
}

// Texts that mean the same program compile to the same bytes: a for loop is
// the while loop it stands for (its continue goes to the step, or to the
// test where there is none; an empty test is 1), names are taken without
// regard to case, and a type in front of a function changes nothing.
TEST(CompilerEncoding, EquivalentTextsCompileAlike) {
    const std::vector<std::pair<const char*, const char*>> pairs = {
        {"main() { int i; for ( i = 0; i < 9; i = i + 1 ) { if ( i == 2 ) continue; if ( i == 5 ) break; f( i ); } }\n"
         "f( int n ) { }",
         "main() { int i; i = 0; while ( i < 9 ) { if ( i == 2 ) goto step; if ( i == 5 ) break; f( i ); step: i = i + 1; } }\n"
         "f( int n ) { }"},
        {"main() { for ( ; ; ) { continue; } for ( ; 2; ) break; }",
         "main() { while ( 1 ) { continue; } while ( 2 ) break; }"},
        {"main() { int i; for ( i = 0; i; ) { do { continue; } while ( 3 ); continue; } }",
         "main() { int i; i = 0; while ( i ) { do { continue; } while ( 3 ); continue; } }"},
        {"INT Count = 3;\nSTR Name[8];\nMain ()\n{\n  IF ( COUNT ) PrintS( NAME ); ELSE FlushBuf();\n  Helper( Count );\n  PRINTS( _Telix_Dir );\n}\n"
         "VOID helper( Int N ) { WHILE ( n ) { n = N - 1; CONTINUE; } RETURN; }\n",
         "int count = 3;\nstr name[8];\nmain()\n{\n  if ( count ) prints( name ); else flushbuf();\n  helper( count );\n  prints( _telix_dir );\n}\n"
         "helper( int n ) { while ( n ) { n = n - 1; continue; } return; }\n"},
        {"int f() { return( 1 ); }\nstr g() { }\nvoid main() { f(); g(); }",
         "f() { return( 1 ); }\ng() { }\nmain() { f(); g(); }"},
        // A local or parameter named as a global stands for the global
        // before its declaration and in every other function.
        {"int N;\nf( str n ) { prints( n ); }\nmain() { n = 1; int N; n = 2; f( \"\" ); }\ng() { N = 3; }",
         "int N;\nf( str p ) { prints( p ); }\nmain() { N = 1; int m; m = 2; f( \"\" ); }\ng() { N = 3; }"},
    };
    for (const auto& [text, same] : pairs) {
        const Compiled compiled = compile(text);
        const Compiled expected = compile(same);
        ASSERT_TRUE(compiled.ok()) << text << ": " << compiled.errors.front().message;
        ASSERT_TRUE(expected.ok()) << same << ": " << expected.errors.front().message;
        EXPECT_EQ(compiled.bytes, expected.bytes) << text;
    }
}

TEST(CompilerEncoding, LinesMapEveryInstructionAndRecord) {
    const Compiled compiled = compile("int x;\nmain()\n{\n  x =\n    2;\n}\n");
    ASSERT_TRUE(compiled.ok());
    const std::vector<std::pair<int, int>> expected = {{0, 1}, {5, 4}, {8, 5}, {10, 4}, {11, 5}, {12, 6}};
    std::vector<std::pair<int, int>> got;
    for (const InstructionLine& l : compiled.lines) got.push_back({l.offset, static_cast<int>(l.line)});
    EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace kovrin
