// The lexer's tokens, whole: each kind with its text, line, column and
// empty-line mark; the messages of what it cannot read; the strings' UTF-8;
// the same tokens however far ahead the parser looks; and the tokens of a
// source cut short, which are those of the whole source up to the cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/diagnostics.hpp"
#include "compiler/folded_name_map.hpp"
#include "compiler/lexer.hpp"

namespace kovrin::compiler {
namespace {

using namespace std::literals;

// The token kinds by name, in the order of Tok.
const char* kindName(Tok kind) {
    static constexpr const char* kNames[] = {
        "End", "Error", "Name", "Unknown", "Number", "String", "Int", "Str", "Void", "If", "Else", "While", "Do", "For",
        "Break", "Continue", "Return", "Goto", "LParen", "RParen", "LBrace", "RBrace", "LBracket", "RBracket", "Comma",
        "Semicolon", "Colon", "Assign", "Star", "Slash", "Percent", "Plus", "Minus", "Less", "Greater", "LessEq",
        "GreaterEq", "EqEq", "NotEq", "Amp", "Pipe", "Caret", "AndAnd", "OrOr", "Bang", "PlusPlus", "MinusMinus"};
    static_assert(sizeof kNames / sizeof kNames[0] == kTokenKinds);
    return kNames[static_cast<std::size_t>(kind)];
}

// A token as a line: its kind, its text (a byte outside printable ASCII as
// \xNN), its line and column, and whether an empty line stands before it.
std::string line(const Lexer& lexer, const Token& token) {
    std::string text;
    for (const char c : lexer.text(token)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            text += c;
        } else {
            constexpr const char* kHex = "0123456789ABCDEF";
            text += {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
        }
    }
    return std::string(kindName(token.kind)) + " '" + text + "' " +
           std::to_string(token.line) + ":" + std::to_string(token.column) + (token.blankLineBefore ? " blank" : "") +
           "\n";
}

// Every token of `source` taken with next(), up to the end, then the
// lexer's messages and what it counted of UTF-8 in the strings.
std::string listing(std::string_view source) {
    Diagnostics diagnostics;
    Lexer lexer(source, diagnostics);
    std::string out;
    for (;;) {
        const Token token = lexer.next();
        out += line(lexer, token);
        if (token.kind == Tok::End) break;
    }
    for (const Diagnostic& d : diagnostics.take())
        out += std::to_string(d.line) + ":" + std::to_string(d.column) + ": " + d.message + "\n";
    if (lexer.utf8Characters() != 0 || lexer.notUtf8())
        out += "UTF-8 characters " + std::to_string(lexer.utf8Characters()) + ", the first at " +
               std::to_string(lexer.firstUtf8().line) + ":" + std::to_string(lexer.firstUtf8().column) +
               (lexer.notUtf8() ? ", and bytes no UTF-8 holds" : "") + "\n";
    return out;
}

TEST(Lexer, TokensWithTheirPlacesAndMessages) {
    struct Case {
        const char* what;
        std::string_view source;
        const char* tokens;
    };
    const Case cases[] = {
        {"keywords in any case, and names that only begin or end like one",
         "IF if iF While WHILE continue CONTINUE cOnTiNuE continue1 Continue_ _if ifx i f\n"
         "or OR Not NOT and AnD int INT str Str void Void do DO else Else goto Goto break Break return RETURN for For\n"sv,
         R"(If 'IF' 1:1
If 'if' 1:4
If 'iF' 1:7
While 'While' 1:10
While 'WHILE' 1:16
Continue 'continue' 1:22
Continue 'CONTINUE' 1:31
Continue 'cOnTiNuE' 1:40
Name 'continue1' 1:49
Name 'Continue_' 1:59
Name '_if' 1:69
Name 'ifx' 1:73
Name 'i' 1:77
Name 'f' 1:79
OrOr 'or' 2:1
OrOr 'OR' 2:4
Bang 'Not' 2:7
Bang 'NOT' 2:11
AndAnd 'and' 2:15
AndAnd 'AnD' 2:19
Int 'int' 2:23
Int 'INT' 2:27
Str 'str' 2:31
Str 'Str' 2:35
Void 'void' 2:39
Void 'Void' 2:44
Do 'do' 2:49
Do 'DO' 2:52
Else 'else' 2:55
Else 'Else' 2:60
Goto 'goto' 2:65
Goto 'Goto' 2:70
Break 'break' 2:75
Break 'Break' 2:81
Return 'return' 2:87
Return 'RETURN' 2:94
For 'for' 2:101
For 'For' 2:105
End '' 3:1
)"},
        {"names of eight bytes and more, digits and underscores in them",
         "abcdefgh abcdefghi Gstring17 Lint1 a_b_c_d_e _ __ A9 z\n"sv,
         R"(Name 'abcdefgh' 1:1
Name 'abcdefghi' 1:10
Name 'Gstring17' 1:20
Name 'Lint1' 1:30
Name 'a_b_c_d_e' 1:36
Name '_' 1:46
Name '__' 1:48
Name 'A9' 1:51
Name 'z' 1:54
End '' 2:1
)"},
        {"punctuation of one byte and of two, written together",
         "a+=b++ - --c<=d>=e==f!=g&&h||i&j|k^l%m*n/o;:,()[]{}!x<y>z=\n"sv,
         R"(Name 'a' 1:1
Plus '+' 1:2
Assign '=' 1:3
Name 'b' 1:4
PlusPlus '++' 1:5
Minus '-' 1:8
MinusMinus '--' 1:10
Name 'c' 1:12
LessEq '<=' 1:13
Name 'd' 1:15
GreaterEq '>=' 1:16
Name 'e' 1:18
EqEq '==' 1:19
Name 'f' 1:21
NotEq '!=' 1:22
Name 'g' 1:24
AndAnd '&&' 1:25
Name 'h' 1:27
OrOr '||' 1:28
Name 'i' 1:30
Amp '&' 1:31
Name 'j' 1:32
Pipe '|' 1:33
Name 'k' 1:34
Caret '^' 1:35
Name 'l' 1:36
Percent '%' 1:37
Name 'm' 1:38
Star '*' 1:39
Name 'n' 1:40
Slash '/' 1:41
Name 'o' 1:42
Semicolon ';' 1:43
Colon ':' 1:44
Comma ',' 1:45
LParen '(' 1:46
RParen ')' 1:47
LBracket '[' 1:48
RBracket ']' 1:49
LBrace '{' 1:50
RBrace '}' 1:51
Bang '!' 1:52
Name 'x' 1:53
Less '<' 1:54
Name 'y' 1:55
Greater '>' 1:56
Name 'z' 1:57
Assign '=' 1:58
End '' 2:1
)"},
        {"strings: escapes, the caret at the end, bytes above 0x7F",
         "\"ab^\"c\" \"x^^\" \"\" \"a\xC3\xA9z\" \"\x82\x41\" \"^\" x\" \"q\"r\n"sv,
         R"(String '"ab^"c"' 1:1
String '"x^^"' 1:9
String '""' 1:15
String '"a\xC3\xA9z"' 1:18
String '"\x82A"' 1:25
String '"^" x"' 1:30
String '"q"' 1:37
Name 'r' 1:40
End '' 2:1
UTF-8 characters 1, the first at 1:20, and bytes no UTF-8 holds
)"},
        {"the layout: empty lines, indentation, tabs, CR LF, comments",
         "a\n\n  b\n c\t d\r\n e // x\n\n f /* y\n\n */ g\n\n\n   h\n  \n  i\f\vj\n"sv,
         R"(Name 'a' 1:1
Name 'b' 3:3 blank
Name 'c' 4:2
Name 'd' 4:5
Name 'e' 5:2
Name 'f' 7:2 blank
Name 'g' 9:5
Name 'h' 12:4 blank
Name 'i' 14:3 blank
Name 'j' 14:6
End '' 15:1
)"},
        {"kovrin's fallback names, labels, and its text for names it could not find",
         "PredefInt:36 PredefFunc:-1 PredefStr:7 PredefInt: PredefIntx:3 L1: x : ??UNKNOWN_GLOBAL?? ??UNKNOWN_LOCAL?? ??X\n"sv,
         R"(Name 'PredefInt:36' 1:1
Name 'PredefFunc:-1' 1:14
Name 'PredefStr' 1:28
Colon ':' 1:37
Number '7' 1:38
Name 'PredefInt' 1:40
Colon ':' 1:49
Name 'PredefIntx' 1:51
Colon ':' 1:61
Number '3' 1:62
Name 'L1' 1:64
Colon ':' 1:66
Name 'x' 1:68
Colon ':' 1:70
Unknown '??UNKNOWN_GLOBAL??' 1:72
Unknown '??UNKNOWN_LOCAL??' 1:91
Error '??' 1:109
Name 'X' 1:111
End '' 2:1
1:109: unexpected character '?'
)"},
        {"a source that ends right behind a token",
         "main()\n{\n  x = 1;\n  return"sv,
         R"(Name 'main' 1:1
LParen '(' 1:5
RParen ')' 1:6
LBrace '{' 2:1
Name 'x' 3:3
Assign '=' 3:5
Number '1' 3:7
Semicolon ';' 3:8
Return 'return' 4:3
End '' 4:9
)"},
        {"a name at the very end",
         "  x = abc"sv,
         R"(Name 'x' 1:3
Assign '=' 1:5
Name 'abc' 1:7
End '' 1:10
)"},
        {"a keyword at the very end",
         "x=y\nwhile"sv,
         R"(Name 'x' 1:1
Assign '=' 1:2
Name 'y' 1:3
While 'while' 2:1
End '' 2:6
)"},
        {"a number and a string at the end",
         "x = 12 + \"ab\""sv,
         R"(Name 'x' 1:1
Assign '=' 1:3
Number '12' 1:5
Plus '+' 1:8
String '"ab"' 1:10
End '' 1:14
)"},
        {"an unterminated string at the end",
         "x = \"ab"sv,
         R"(Name 'x' 1:1
Assign '=' 1:3
Error '"ab' 1:5
End '' 1:8
1:5: unterminated string
)"},
        {"a string cut by its line's end",
         "x = \"ab\ny = \"cd\r\nz"sv,
         R"(Name 'x' 1:1
Assign '=' 1:3
Error '"ab' 1:5
Name 'y' 2:1
Assign '=' 2:3
Error '"cd' 2:5
Name 'z' 3:1
End '' 3:2
1:5: unterminated string
2:5: unterminated string
)"},
        {"a caret before the line feed, with a quote further on",
         "s = \"ab^\nt = \"cd\";\nu = 1;\nv = 2;\n"sv,
         R"(Name 's' 1:1
Assign '=' 1:3
Error '"ab^' 1:5
Name 't' 2:1
Assign '=' 2:3
String '"cd"' 2:5
Semicolon ';' 2:9
Name 'u' 3:1
Assign '=' 3:3
Number '1' 3:5
Semicolon ';' 3:6
Name 'v' 4:1
Assign '=' 4:3
Number '2' 4:5
Semicolon ';' 4:6
End '' 5:1
1:5: unterminated string
)"},
        {"an unterminated comment",
         "a /* b\n c"sv,
         R"(Name 'a' 1:1
End '' 2:3
1:3: unterminated comment
)"},
        {"bytes no token begins with",
         "a @# b \x01\x02 c \xFF d $ \x00 e ` f\n"sv,
         R"(Name 'a' 1:1
Error '@#' 1:3
Name 'b' 1:6
Error '\x01\x02' 1:8
Name 'c' 1:11
Error '\xFF' 1:13
Name 'd' 1:15
Error '$' 1:17
Error '\x00' 1:19
Name 'e' 1:21
Error '`' 1:23
Name 'f' 1:25
End '' 2:1
1:3: unexpected character '@'
1:8: unexpected byte 0x01
1:13: unexpected byte 0xFF
1:17: unexpected character '$'
1:19: unexpected byte 0x00
1:23: unexpected character '`'
)"},
        {"a number run into a name",
         "12ab 3 4_ 5\n"sv,
         R"(Error '12ab' 1:1
Number '3' 1:6
Error '4_' 1:8
Number '5' 1:11
End '' 2:1
1:1: a number must not run into a name
1:8: a number must not run into a name
)"},
        {"blanks only",
         "  \n\n \t\n"sv,
         R"(End '' 4:1 blank
)"},
        {"nothing",
         ""sv,
         R"(End '' 1:1
)"},
        {"one byte",
         "x"sv,
         R"(Name 'x' 1:1
End '' 1:2
)"},
        {"one space",
         " "sv,
         R"(End '' 1:2
)"},
    };
    for (const Case& c : cases) EXPECT_EQ(listing(c.source), c.tokens) << c.what;
}

// A source of every kind of token and of layout, in a pseudo-random order.
std::string mixedSource(std::size_t pieces) {
    static constexpr const char* kPieces[] = {
        "x", "Lint12", "While", "IF", "continue", "abcdefghij", " ", "  ", "\n", "\n\n    ", "\t", "\r\n",
        "\r\n\r\n\t\t", "\f\v", "12", "+=", "++", "(", ")", ";", "{", "}", "\"ab^\"c\"", "\"\xC3\xA9\"",
        "\"\x82\"", "/* c\n */", "// d\n", "\"a^\n", "PredefInt:3", "L1:", "??UNKNOWN_LOCAL??",
        "??UNKNOWN_GLOBAL??", "??U", "@", "7q", "\"open\n", "/", "&&", "not"};
    std::string source;
    std::uint32_t state = 28;
    for (std::size_t i = 0; i < pieces; ++i) {
        state = state * 1103515245u + 12345u;
        source += kPieces[(state >> 16) % (sizeof kPieces / sizeof kPieces[0])];
        if ((state >> 8) % 3 != 0) source += ' ';
    }
    return source;
}

TEST(Lexer, LookingAheadSeesTheTokensThatNextGives) {
    const std::string source = mixedSource(6000);
    std::vector<std::string> expected;
    Diagnostics alone;
    {
        Lexer lexer(source, alone);
        do expected.push_back(line(lexer, lexer.next()));
        while (expected.back().rfind("End ", 0) != 0);
    }
    // Looks near and far (past the buffer's first size, and back to near),
    // from every token on; and the line of the token taken last is that of
    // the one next() gave.
    Diagnostics diagnostics;
    Lexer lexer(source, diagnostics);
    EXPECT_EQ(lexer.previousLine(), 1u);
    std::uint32_t state = 7;
    for (std::size_t at = 0; at < expected.size(); ++at) {
        state = state * 1103515245u + 12345u;
        const std::size_t far = (state >> 16) % 16 == 0 ? 1500 : 300;
        const std::size_t ahead = (state >> 4) % far;
        // Past the end, the end again (scanned anew, with no empty line
        // before it).
        const Token& seen = lexer.peek(ahead);
        if (at + ahead < expected.size())
            ASSERT_EQ(line(lexer, seen), expected[at + ahead]) << "token " << at << ", " << ahead << " ahead";
        else
            ASSERT_EQ(seen.kind, Tok::End) << "token " << at << ", " << ahead << " ahead";
        const Token token = lexer.next();
        ASSERT_EQ(line(lexer, token), expected[at]) << "token " << at;
        ASSERT_EQ(lexer.previousLine(), token.line) << "token " << at;
    }
    const auto messages = [](Diagnostics& d) {
        std::string out;
        for (const Diagnostic& m : d.take())
            out += std::to_string(m.line) + ":" + std::to_string(m.column) + ": " + m.message + "\n";
        return out;
    };
    EXPECT_EQ(messages(diagnostics), messages(alone));
}

// A name's tag, where the lexer hands one over, is the name table's tag of
// its text, which the table would otherwise work out: a wrong one would
// make a declared name unknown where it is used. The names of up to
// sixteen bytes of a plain line have theirs; a longer one, and a name the
// general scan reads (after a comment), have none.
TEST(Lexer, ANamesTagIsTheNameTablesTagOfItsText) {
    using Map = FoldedNameMap<int>;
    const std::string source = mixedSource(6000);
    Diagnostics diagnostics;
    Lexer lexer(source, diagnostics);
    for (Token token = lexer.next(); token.kind != Tok::End; token = lexer.next()) {
        if (token.nameTag == 0) continue;
        ASSERT_EQ(token.nameTag, Map::tagOf(lexer.text(token))) << line(lexer, token);
    }

    Diagnostics none;
    Lexer plain("a Ab aBC abcd ABCDE _bcdef Abcdefg abcdefgh Lint1 LINT1 Gstring20 GSTRING20 abcdefghijklmnop abcdefghijklmnopq /* */ Lint1\n"sv, none);
    std::string tags;
    for (Token token = plain.next(); token.kind != Tok::End; token = plain.next()) {
        tags += std::string(plain.text(token)) + ": ";
        tags += token.nameTag == 0 ? "none\n" : token.nameTag == Map::tagOf(plain.text(token)) ? "its own\n" : "wrong\n";
    }
    EXPECT_EQ(tags, "a: its own\nAb: its own\naBC: its own\nabcd: its own\nABCDE: its own\n_bcdef: its own\n"
                    "Abcdefg: its own\nabcdefgh: its own\nLint1: its own\nLINT1: its own\nGstring20: its own\n"
                    "GSTRING20: its own\nabcdefghijklmnop: its own\nabcdefghijklmnopq: none\n"
                    "Lint1: none\n");
    EXPECT_EQ(Map::tagOf("Lint1"), Map::tagOf("LINT1"));
    EXPECT_EQ(Map::tagOf("Gstring20"), Map::tagOf("GSTRING20"));
    EXPECT_FALSE(none.any());
}

// The tokens scanned ahead of those asked for are only ones that report
// nothing: a message, and the count of UTF-8, come when the token is asked
// for, as they would if each token were scanned on demand.
TEST(Lexer, NothingIsReportedOrCountedBeforeItsTokenIsAskedFor) {
    Diagnostics diagnostics;
    Lexer lexer("a b \"\xC3\xA9\" c @ d"sv, diagnostics);
    EXPECT_EQ(line(lexer, lexer.peek(1)), "Name 'b' 1:3\n");
    EXPECT_EQ(lexer.utf8Characters(), 0u);
    EXPECT_EQ(line(lexer, lexer.peek(3)), "Name 'c' 1:10\n");
    EXPECT_EQ(lexer.utf8Characters(), 1u);
    EXPECT_FALSE(diagnostics.any());
    EXPECT_EQ(line(lexer, lexer.peek(4)), "Error '@' 1:12\n");
    EXPECT_TRUE(diagnostics.any());
}

TEST(Lexer, ASourceCutShortKeepsTheTokensBeforeTheCut) {
    const std::string source = mixedSource(120);
    struct Seen {
        std::uint32_t end;
        std::string line;
    };
    const auto tokens = [](std::string_view text) {
        Diagnostics diagnostics;
        Lexer lexer(text, diagnostics);
        std::vector<Seen> out;
        for (;;) {
            const Token token = lexer.next();
            if (token.kind == Tok::End) return out;
            out.push_back({token.start + token.length, line(lexer, token)});
        }
    };
    const std::vector<Seen> whole = tokens(source);
    // A token and the byte after it (which may decide where it ends) lie
    // before the cut: the cut changes nothing of it.
    // Each cut is a copy of its own, of its size exactly, so that a read
    // past its end is one past the memory (which the sanitizers catch).
    for (std::size_t cut = 0; cut <= source.size(); ++cut) {
        const auto copy = std::make_unique<char[]>(cut);
        std::copy(source.data(), source.data() + cut, copy.get());
        const std::vector<Seen> part = tokens(std::string_view(copy.get(), cut));
        for (std::size_t i = 0; i < whole.size() && whole[i].end < cut; ++i) {
            ASSERT_LT(i, part.size()) << "cut at " << cut;
            ASSERT_EQ(part[i].line, whole[i].line) << "cut at " << cut;
        }
    }
}

}  // namespace
}  // namespace kovrin::compiler
