#include "names/literal.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace kovrin {
namespace {

TEST(EscapeLiteral, CaretForms) {
    struct Case {
        std::string raw;
        std::string expected;
    };
    const Case cases[] = {
        {"", ""},
        {"Hello", "Hello"},
        {"H\r\n", "H^M^J"},
        {"say \"hi\"", "say ^\"hi^\""},
        {"a^b", "a^^b"},
        {"\x1E", "^030"},
        {"\x1F", "^_"},
        {"\x1E" "1", "^0301"},
        {"\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10"
         "\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F",
         "^A^B^C^D^E^F^G^H^I^J^K^L^M^N^O^P^Q^R^S^T^U^V^W^X^Y^Z^[^\\^]^030^_"},
        {"\x7F\x80\xB3\xFF", "\x7F\x80\xB3\xFF"},
        {std::string("a\0b", 3), "ab"},  // a zero byte cannot be in a literal
    };
    for (const Case& c : cases) EXPECT_EQ(escapeLiteral(c.raw), c.expected) << c.raw;
}

// Literals are looked at eight bytes at a time: escapes on either side of a
// group's edge, and what the appended text holds.
TEST(EscapeLiteral, AppendTellsWhetherAnOperatorCharacterWasWritten) {
    struct Case {
        std::string raw;
        std::string expected;
        bool holdsOperator;
    };
    const Case cases[] = {
        {"Hello", "Hello", false},
        {"abcdefghijklmnop", "abcdefghijklmnop", false},
        {"a-b", "a-b", true},
        {"abcdefghijklmno|", "abcdefghijklmno|", true},
        {"abcdefg\"hij", "abcdefg^\"hij", true},
        {"abcdefgh\rij", "abcdefgh^Mij", true},
        {"abcdefghijklmnopq\x1E", "abcdefghijklmnopq^030", true},
        {std::string("abcdefgh\0", 9), "abcdefgh", false},  // the zero byte is dropped
    };
    for (const Case& c : cases) {
        std::string out = "<";
        EXPECT_EQ(appendEscaped(out, c.raw), c.holdsOperator) << c.raw;
        EXPECT_EQ(out, "<" + c.expected);
        ShortText buffer;
        buffer.append("<");
        EXPECT_EQ(appendEscaped(buffer, c.raw), c.holdsOperator) << c.raw;
        EXPECT_EQ(buffer.view(), "<" + c.expected);
    }
}

TEST(EscapeLiteral, OtherBytesPassUnchanged) {
    std::string plain;
    for (int b = 0x20; b <= 0xFF; ++b)
        if (b != '"' && b != '^') plain.push_back(static_cast<char>(b));
    EXPECT_EQ(escapeLiteral(plain), plain);
}

TEST(Declarations, StrLines) {
    struct Case {
        const char* indent;
        const char* name;
        int size;
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {"", "Gstring1", 80, "Hello", "str       Gstring1   [  80] = \"Hello\";\n"},
        {"", "Gstring1", 0, "", "str       Gstring1   [   0] = \"\";\n"},
        {"  ", "Lstring1", 255, "^M^J", "  str       Lstring1   [ 255] = \"^M^J\";\n"},
        {"", "Lstring1234", 10, "x", "str       Lstring1234[  10] = \"x\";\n"},
        {"", "Lstring12345", 10, "x", "str       Lstring12345[  10] = \"x\";\n"},
        {"    ", "Lstring2", 12345, "x", "    str       Lstring2   [12345] = \"x\";\n"},
    };
    for (const Case& c : cases) {
        std::string out = "before\n";
        strDeclaration(out, c.indent, c.name, c.size, c.value);
        EXPECT_EQ(out, std::string("before\n") + c.expected);
    }
}

TEST(Declarations, IntLines) {
    struct Case {
        const char* indent;
        const char* name;
        std::int32_t value;
        const char* expected;
    };
    const Case cases[] = {
        {"", "Gint1", 0, "int       Gint1       = 0;\n"},
        {"  ", "Lint1", -5, "  int       Lint1       = -5;\n"},
        {"", "Gint1234567", 1, "int       Gint1234567 = 1;\n"},
        {"", "Gint12345678", 1, "int       Gint12345678 = 1;\n"},
        {"", "Gint2", INT32_MIN, "int       Gint2       = -2147483648;\n"},
        {"", "Gint3", INT32_MAX, "int       Gint3       = 2147483647;\n"},
    };
    for (const Case& c : cases) {
        std::string out = "before\n";
        intDeclaration(out, c.indent, c.name, c.value);
        EXPECT_EQ(out, std::string("before\n") + c.expected);
    }
}

}  // namespace
}  // namespace kovrin
