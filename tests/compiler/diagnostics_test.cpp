// What the compiler reports, as the tool shows it: every kind of mistake
// with its place, several in one run without errors that only follow from
// an earlier one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/compile.hpp"

namespace kovrin {
namespace {

std::string diagnostics(std::string_view source) {
    const Compiled compiled = compile(source);
    std::string all;
    for (const Diagnostic& d : compiled.errors) all += formatDiagnostic("f.slt", source, d);
    return all;
}

struct Case {
    std::string source;
    const char* expected;
};

TEST(CompilerDiagnostics, EachMistakeIsReportedWhereItIs) {
    const std::vector<Case> cases = {
        {"main() { x = 1; }",
         "f.slt:1:10: error: 'x' was not declared\nmain() { x = 1; }\n         ^\n"},
        {"int a;\nstr a[5];\nmain() { int b; int b; }",
         "f.slt:2:5: error: redeclaration of 'a'\nstr a[5];\n    ^\n"
         "f.slt:3:21: error: redeclaration of 'b'\nmain() { int b; int b; }\n                    ^\n"},
        {"main() { break; }\nf() { if ( 1 ) continue; }",
         "f.slt:1:10: error: break statement not within a loop\nmain() { break; }\n         ^\n"
         "f.slt:2:16: error: continue statement not within a loop\nf() { if ( 1 ) continue; }\n               ^\n"},
        {"main() { goto end; goto end; }",
         "f.slt:1:15: error: label 'end' used but not defined\nmain() { goto end; goto end; }\n              ^\n"},
        {"main() { L: L: ; }",
         "f.slt:1:13: error: duplicate label 'L'\nmain() { L: L: ; }\n            ^\n"},
        {"str s[3] = \"abcde\";\nmain() { str t[256]; }",
         "f.slt:1:12: error: initial value of 's' is longer than its size 3\nstr s[3] = \"abcde\";\n           ^\n"
         "f.slt:2:14: error: a local str variable holds at most 255 characters\nmain() { str t[256]; }\n             ^\n"},
        {"main() { prints( \"a^!b\" ); }",
         "f.slt:1:20: error: unknown escape: a caret must be followed by a letter, one of @[\\]_^\" or three digits\n"
         "main() { prints( \"a^!b\" ); }\n                   ^\n"},
        // The zero byte, written as it is or escaped, cannot be stored.
        {std::string("main() { prints( \"a\0b^@\" ); }", 29),
         "f.slt:1:20: error: a string cannot hold the zero byte\nmain() { prints( \"a?b^@\" ); }\n                   ^\n"},
        {"main() { prints( \"a^@\" ); }",
         "f.slt:1:20: error: a string cannot hold the zero byte\nmain() { prints( \"a^@\" ); }\n                   ^\n"},
        {"main() { 2147483648; x++; }",
         "f.slt:1:10: error: integer constant out of range (a 32-bit int lies between -2147483648 and 2147483647)\n"
         "main() { 2147483648; x++; }\n         ^\n"
         "f.slt:1:22: error: 'x' was not declared\nmain() { 2147483648; x++; }\n                     ^\n"
         "f.slt:1:23: error: ++ and -- are written before their variable: the compiled format has no postfix form\n"
         "main() { 2147483648; x++; }\n                      ^\n"},
        {"int prints;\nmain() { 1 = 2; dial = 3; _telix_dir(); nothing(); }",
         "f.slt:1:5: error: 'prints' is the name of a Telix built-in function\nint prints;\n    ^\n"
         "f.slt:2:12: error: the left side of = must be a variable\n"
         "main() { 1 = 2; dial = 3; _telix_dir(); nothing(); }\n           ^\n"
         "f.slt:2:17: error: 'dial' is a Telix built-in function, not a variable\n"
         "main() { 1 = 2; dial = 3; _telix_dir(); nothing(); }\n                ^\n"
         "f.slt:2:27: error: '_telix_dir' is a Telix predefined variable, not a function\n"
         "main() { 1 = 2; dial = 3; _telix_dir(); nothing(); }\n                          ^\n"
         "f.slt:2:41: error: 'nothing' was not declared\n"
         "main() { 1 = 2; dial = 3; _telix_dir(); nothing(); }\n                                        ^\n"},
        // A function's locals and parameters are its own.
        {"f( int p ) { int q; }\nmain() { p = 1; Q = 2; }",
         "f.slt:2:10: error: 'p' was not declared\nmain() { p = 1; Q = 2; }\n         ^\n"
         "f.slt:2:17: error: 'Q' was not declared\nmain() { p = 1; Q = 2; }\n                ^\n"},
        {"main() { do ; while ( ); }",
         "f.slt:1:23: error: expected a condition before ')'\nmain() { do ; while ( ); }\n                      ^\n"},
        // Syntax errors: each statement on its own, the rest still read.
        {"int y;\nmain()\n{\n  if ( 1 2 ) { x; }\n  prints( \"a\" ;\n  y = ;\n  else 1;\n}\n}\n",
         "f.slt:4:10: error: expected ')' before '2'\n  if ( 1 2 ) { x; }\n         ^\n"
         "f.slt:5:15: error: expected ')' before ';'\n  prints( \"a\" ;\n              ^\n"
         "f.slt:6:7: error: expected an expression before ';'\n  y = ;\n      ^\n"
         "f.slt:7:3: error: 'else' without a previous 'if'\n  else 1;\n  ^\n"
         "f.slt:9:1: error: expected a declaration or a function before '}'\n}\n^\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(diagnostics(c.source), c.expected) << c.source;
}

// kovrin's texts for references it could not name compile (so that its text
// comes back as itself), each with a warning, among the errors in source
// order; the warnings neither stop the compile nor count as errors.
TEST(CompilerDiagnostics, UnnamedReferencesCompileWithAWarningEach) {
    const std::string global =
        ": warning: kovrin could not name this global: it compiles to a reference to no variable, so the "
        "compiled script will not run as the original did; write the name of the global it stands for here\n";
    const std::string local =
        ": warning: kovrin could not name this local: it compiles to a reference to no variable, so the "
        "compiled script will not run as the original did; write the name of the local it stands for here\n";
    struct Warned {
        const char* source;
        bool compiles;
        std::string expected;
    };
    const std::vector<Warned> cases = {
        {"main()\n{\n  ??UNKNOWN_GLOBAL?? = ??UNKNOWN_LOCAL??;\n}\n", true,
         "f.slt:3:3" + global + "  ??UNKNOWN_GLOBAL?? = ??UNKNOWN_LOCAL??;\n  ^\n"
         "f.slt:3:24" + local + "  ??UNKNOWN_GLOBAL?? = ??UNKNOWN_LOCAL??;\n                       ^\n"},
        {"main() { x; ??UNKNOWN_LOCAL??; }\nf() { ??UNKNOWN_GLOBAL??; y; }\n", false,
         "f.slt:1:10: error: 'x' was not declared\nmain() { x; ??UNKNOWN_LOCAL??; }\n         ^\n"
         "f.slt:1:13" + local + "main() { x; ??UNKNOWN_LOCAL??; }\n            ^\n"
         "f.slt:2:7" + global + "f() { ??UNKNOWN_GLOBAL??; y; }\n      ^\n"
         "f.slt:2:27: error: 'y' was not declared\nf() { ??UNKNOWN_GLOBAL??; y; }\n                          ^\n"},
    };
    for (const Warned& c : cases) {
        const Compiled compiled = compile(c.source);
        EXPECT_EQ(compiled.ok(), c.compiles) << c.source;
        EXPECT_EQ(compiled.warnings.size(), 2u) << c.source;
        EXPECT_EQ(formatDiagnostics("f.slt", c.source, compiled), c.expected) << c.source;
    }
    EXPECT_EQ(formatDiagnostics("f.slt", "main() { }", compile("main() { }")), "");
}

// A str variable's stored text may fill all size + 1 bytes of its storage,
// with no zero byte behind it: kovrin writes it as a value one character
// longer than the size. It compiles back to those bytes, with a warning.
TEST(CompilerDiagnostics, TextsThatFillTheirStorageCompileWithAWarning) {
    const std::string source = "str g[3] = \"abcd\";\nmain() { str l[2] = \"xyz\"; }\n";
    const Compiled compiled = compile(source);
    ASSERT_TRUE(compiled.ok());
    EXPECT_EQ(formatDiagnostics("f.slt", source, compiled),
              "f.slt:1:12: warning: initial value of 'g' is one character longer than its size 3: it fills all 4 "
              "bytes of the variable's storage and leaves no zero byte to end it\nstr g[3] = \"abcd\";\n           ^\n"
              "f.slt:2:21: warning: initial value of 'l' is one character longer than its size 2: it fills all 3 "
              "bytes of the variable's storage and leaves no zero byte to end it\nmain() { str l[2] = \"xyz\"; }\n"
              "                    ^\n");
    const std::vector<std::uint8_t> expected = {0x0B, 0x1D, 0x2B, 0x1A, 0, 0, 13, 0, 0, 0, 6, 0,
                                                24, 3, 'a', 'b', 'c', 'd', 27, 2, 'x', 'y', 'z', 0x26, 0x42};
    EXPECT_EQ(compiled.bytes, expected);
}

// Scripts as Telix users wrote them, and their mistakes: one message for
// each mistake, warnings and errors in source order.
TEST(CompilerDiagnostics, OneMessageForEachMistake) {
    struct Told {
        std::string source;
        std::string expected;
        bool compiles;
    };
    const std::vector<Told> cases = {
        // names differ in case only: one name
        {"int Abc;\n"
         "str ABC[3];\n"
         "main() { int x; int X; }",
         "f.slt:2:5: error: redeclaration of 'ABC'\n"
         "str ABC[3];\n"
         "    ^\n"
         "f.slt:3:21: error: redeclaration of 'X'\n"
         "main() { int x; int X; }\n"
         "                    ^\n",
         false},
        // a misspelt name: the closest declared or Telix name, if one is close; kovrin's numbered names suggest none
        {"main() { prnits( \"a\" ); Helpr(); }\n"
         "helper() { int Count; cuont = 1; cuont = 2; }\n"
         "f() { cuont = 3; Lint7 = 1; }",
         "f.slt:1:10: error: 'prnits' was not declared; did you mean 'prints'?\n"
         "main() { prnits( \"a\" ); Helpr(); }\n"
         "         ^\n"
         "f.slt:1:25: error: 'Helpr' was not declared; did you mean 'helper'?\n"
         "main() { prnits( \"a\" ); Helpr(); }\n"
         "                        ^\n"
         "f.slt:2:23: error: 'cuont' was not declared; did you mean 'Count'?\n"
         "helper() { int Count; cuont = 1; cuont = 2; }\n"
         "                      ^\n"
         "f.slt:3:7: error: 'cuont' was not declared\n"
         "f() { cuont = 3; Lint7 = 1; }\n"
         "      ^\n"
         "f.slt:3:18: error: 'Lint7' was not declared\n"
         "f() { cuont = 3; Lint7 = 1; }\n"
         "                 ^\n",
         false},
        // fewer arguments than declared warn; more stay silent
        {"main() { f( 1 ); f( 1, 2, 3 ); g(); }\n"
         "f( int a, str b ) { }\n"
         "g( int a ) { }",
         "f.slt:1:10: warning: too few arguments to 'f' (it takes 2, this call passes 1): the function will read values the call never passed\n"
         "main() { f( 1 ); f( 1, 2, 3 ); g(); }\n"
         "         ^\n"
         "f.slt:1:32: warning: too few arguments to 'g' (it takes 1, this call passes 0): the function will read values the call never passed\n"
         "main() { f( 1 ); f( 1, 2, 3 ); g(); }\n"
         "                               ^\n",
         true},
        // no main: a warning, the script compiles
        {"f() { }\n",
         "f.slt:2:1: warning: the script has no main function: Telix cannot run it on its own (the compiled script's header names no function to start with)\n"
         "\n"
         "^\n",
         true},
        // a missing ';': the statement on the next line is read, its else too
        {"int x;\n"
         "main()\n"
         "{\n"
         "  x = 1\n"
         "  if ( x ) x = 2;\n"
         "  else x = 3;\n"
         "  x = 4\n"
         "}\n",
         "f.slt:5:3: error: expected ';' before 'if'\n"
         "  if ( x ) x = 2;\n"
         "  ^\n"
         "f.slt:8:1: error: expected ';' before '}'\n"
         "}\n"
         "^\n",
         false},
        // a missing '}' in front of the if's else
        {"main()\n"
         "{\n"
         "  if ( 1 ) {\n"
         "    prints( \"a\" );\n"
         "  else {\n"
         "    prints( \"b\" );\n"
         "  }\n"
         "}\n",
         "f.slt:5:3: error: expected '}' before 'else'\n"
         "  else {\n"
         "  ^\n",
         false},
        // a missing '}' in front of the next function
        {"main()\n"
         "{\n"
         "  if ( 1 ) {\n"
         "    prints( \"a\" );\n"
         "}\n"
         "f()\n"
         "{\n"
         "}\n",
         "f.slt:6:1: error: expected '}' before 'f': a function begins here, and the one before it is not closed\n"
         "f()\n"
         "^\n",
         false},
        // code page 437 bytes as kovrin writes them, and UTF-8 in a comment
        // or beside them: no warning about UTF-8
        {"main() { prints( \"caf\x82 \xC4\" ); prints( \"\xC3\xA9\xC4\" ); } // caf\xC3\xA9\n",
         "",
         true},
        // every '}' missing at the end: one error
        {"main()\n"
         "{\n"
         "  if ( 1 ) {\n"
         "    while ( 1 ) {\n"
         "      1;\n",
         "f.slt:6:1: error: expected '}' before the end of the source\n"
         "\n"
         "^\n",
         false},
    };
    for (const Told& c : cases) {
        const Compiled compiled = compile(c.source);
        EXPECT_EQ(compiled.ok(), c.compiles) << c.source;
        EXPECT_EQ(formatDiagnostics("f.slt", c.source, compiled), c.expected) << c.source;
    }
    // The script without main names no function in its header.
    const Compiled noMain = compile("f() { }\n");
    ASSERT_EQ(noMain.bytes.size(), 14u);
    EXPECT_EQ(noMain.bytes[10], 0xFF);
    EXPECT_EQ(noMain.bytes[11], 0xFF);
}

TEST(CompilerDiagnostics, CodeBeyondSixteenBitOffsets) {
    // A string global of 65,535 characters and a function behind it.
    const std::string source = "str big[65535];\nmain() { }\n";
    EXPECT_EQ(diagnostics(source),
              "f.slt:1:5: error: the compiled code grows past 65535 bytes here, more than its 16-bit offsets "
              "can reach\nstr big[65535];\n    ^\n");
}

}  // namespace
}  // namespace kovrin
