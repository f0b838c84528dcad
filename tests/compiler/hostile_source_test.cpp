// Bad input of every kind gets clear errors, never a crash, a hang or a
// deep recursion: empty and binary files, 10 MB of source, nesting 10,000
// levels deep, unterminated strings and comments, very long names.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "compiler/compile.hpp"

namespace kovrin {
namespace {

std::string diagnostics(std::string_view source) {
    const Compiled compiled = compile(source);
    std::string all;
    for (const Diagnostic& d : compiled.errors) all += formatDiagnostic("f.slt", source, d);
    if (compiled.ok() == compiled.bytes.empty()) all += "(bytes and errors disagree)\n";
    return all;
}

std::string repeat(std::string_view text, std::size_t count) {
    std::string out;
    out.reserve(text.size() * count);
    for (std::size_t i = 0; i < count; ++i) out.append(text);
    return out;
}

TEST(HostileSource, ShortBadFilesGetOneClearError) {
    const std::string longName(100000, 'n');
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"main()\n{\n  prints( \"abc );\n}\n",
         "f.slt:3:11: error: unterminated string\n  prints( \"abc );\n          ^\n"},
        {"main()\n{\n  /* a comment\n\n",
         "f.slt:3:3: error: unterminated comment\n  /* a comment\n  ^\n"},
        {"main()\n{\n  " + longName + " = 1;\n}\n",
         "f.slt:3:3: error: '" + std::string(40, 'n') + "...' was not declared\n  " +
             std::string(100, 'n') + "...\n  ^\n"},
        // A compiled script given as source: what it is, once.
        {std::string("\x0B\x1D\x2B\x1A\0\0\x02\0\0\0\0\0\x26\x42", 14),
         "f.slt: error: this is a compiled Telix script (.slc), not SALT source; kovrin turns it back into "
         "source\n"},
        {"main()\n{\n\t\x01x\x7F = 1;\n}\n",
         "f.slt:3:2: error: unexpected byte 0x01\n\t?x? = 1;\n\t^\n"
         "f.slt:3:4: error: unexpected byte 0x7F\n\t?x? = 1;\n\t  ^\n"},
    };
    for (const auto& [source, expected] : cases) EXPECT_EQ(diagnostics(source), expected) << source.substr(0, 60);
}

TEST(HostileSource, DeepNestingIsBounded) {
    // Statements: one error where the bound is passed (the body of the
    // 1001st if), and nothing after it; as deep as the decoder reads, every
    // kind of statement compiles.
    const std::string blocks = "main()\n{\n" + repeat("if ( 1 ) {\n", 10000) + repeat("}\n", 10000) + "}\n";
    EXPECT_EQ(diagnostics(blocks),
              "f.slt:1003:10: error: statements nested more than 1000 deep\nif ( 1 ) {\n         ^\n");
    for (const char* open : {"if ( 1 ) {\n", "while ( 1 ) {\n", "do {\n"}) {
        const std::string close = std::string(open) == "do {\n" ? "} while ( 1 );\n" : "}\n";
        EXPECT_EQ(diagnostics("main()\n{\n" + repeat(open, 1000) + repeat(close, 1000) + "}\n"), "") << open;
    }
    // Blocks standing among statements are a level each, like the bodies
    // they can be: 150,000 of them are one error, not a stack overflow.
    const std::string bare = "main()\n{\n" + repeat("{\n", 150000) + repeat("}\n", 150000) + "}\n";
    EXPECT_EQ(diagnostics(bare), "f.slt:1004:1: error: statements nested more than 1000 deep\n{\n^\n");
    EXPECT_EQ(diagnostics("main()\n{\n" + repeat("{\n", 1000) + repeat("}\n", 1000) + "}\n"), "");
    // Parentheses cost no recursion at all: 100,000 of them compile.
    const std::string parens = "main()\n{\n  " + repeat("(", 100000) + "1" + repeat(")", 100000) + ";\n}\n";
    EXPECT_EQ(diagnostics(parens), "");
    const std::string calls = "main()\n{\n  " + repeat("strlen(", 10000) + "1" + repeat(")", 10000) + ";\n}\n";
    EXPECT_EQ(diagnostics(calls), "");
    const std::string unclosed = "main()\n{\n  " + repeat("(", 10000) + "1;\n}\n";
    EXPECT_EQ(diagnostics(unclosed), "f.slt:3:10004: error: expected ')' before ';'\n" "..." +
                                         std::string(99, '(') + "1;\n" + std::string(103, ' ') + "^\n");
}

TEST(HostileSource, TenMegabytesReportWhereTheCodeOutgrowsItsOffsets) {
    // 2,000,000 statements of three bytes each: the code passes 65,535 bytes
    // with the 21,846th.
    const std::string source = "main()\n{\n" + repeat("  1;\n", 2000000) + "}\n";
    ASSERT_GE(source.size(), 10000000u);
    EXPECT_EQ(diagnostics(source),
              "f.slt:21848:3: error: the compiled code grows past 65535 bytes here, more than its 16-bit "
              "offsets can reach\n  1;\n  ^\n");
}

TEST(HostileSource, CommentsCostTimeInProportionToTheirLength) {
    // 800,000 comments on one line: each is read once, not the rest of the
    // line for each (that took 18 seconds). The test would time out.
    const std::string line = "main() { " + repeat("/*x*/", 800000) + " }\n";
    const std::string lines = "main()\n{\n" + repeat("/*x*/\n", 800000) + "  x;\n}\n";
    EXPECT_EQ(diagnostics(line), "");
    EXPECT_EQ(diagnostics(lines), "f.slt:800003:3: error: 'x' was not declared\n  x;\n  ^\n");
}

TEST(HostileSource, UndeclaredNamesPastTheLimitCostNothingMore) {
    // 100,000 functions called and as many globals used, none declared: a
    // suggestion for each compared its name with every other one (10^10
    // comparisons; the test would time out). Past the hundredth error only
    // the place of the first one left out is kept, so no words are made.
    std::string calls;
    std::string uses;
    for (int i = 0; i < 100000; ++i) {
        calls += "  f" + std::to_string(i) + "();\n";
        uses += "  g" + std::to_string(i) + " = 1;\n";
    }
    for (const std::string& body : {calls, uses, calls + uses}) {
        const std::string source = "main()\n{\n" + body + "}\n";
        const Compiled compiled = compile(source);
        ASSERT_EQ(compiled.errors.size(), 101u);
        const char first = body[2];
        EXPECT_EQ(formatDiagnostic("f.slt", source, compiled.errors.front()),
                  std::string("f.slt:3:3: error: '") + first + "0' was not declared\n  " + first +
                      (first == 'f' ? "0();" : "0 = 1;") + "\n  ^\n");
        EXPECT_EQ(compiled.errors.back().message, "too many errors; stopping here");
    }
}

TEST(HostileSource, BinaryFilesStopAfterAHundredErrors) {
    std::mt19937 random(7);
    std::string source;
    for (int i = 0; i < 1 << 20; ++i) source.push_back(static_cast<char>(random()));
    const Compiled compiled = compile(source);
    ASSERT_EQ(compiled.errors.size(), 101u);
    EXPECT_EQ(compiled.errors.back().message, "too many errors; stopping here");
    EXPECT_TRUE(compiled.bytes.empty());
}

}  // namespace
}  // namespace kovrin
