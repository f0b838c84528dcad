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
// group's edge, a group of plain bytes next to one that needs escapes, and
// bytes from 0x80 up, which sit right above the ones that do.
TEST(EscapeLiteral, AppendEscapesAcrossTheEdgesOfGroups) {
    struct Case {
        std::string raw;
        std::string expected;
    };
    const Case cases[] = {
        {"Hello", "Hello"},
        {"abcdefghijklmnop", "abcdefghijklmnop"},
        {"abcdefghijklmno|", "abcdefghijklmno|"},
        {"abcdefg\"hij", "abcdefg^\"hij"},
        {"abcdefgh\rij", "abcdefgh^Mij"},
        {"abcdefghijklmnopq\x1E", "abcdefghijklmnopq^030"},
        {"^bcdefgh^", "^^bcdefgh^^"},
        {"\x80\x9F\xA0\xDE\xE2\xFF\x81\x82\x1F", "\x80\x9F\xA0\xDE\xE2\xFF\x81\x82^_"},
        {"\x7F !#]_`~\x7F", "\x7F !#]_`~\x7F"},
        {std::string("abcdefgh\0", 9), "abcdefgh"},  // the zero byte is dropped
        {std::string("abc\0defghijk", 12), "abcdefghijk"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escapeLiteral(c.raw), c.expected) << c.raw;
        TextBuffer buffer;
        buffer.append("<");
        appendEscaped(buffer, c.raw);
        EXPECT_EQ(buffer.view(), "<" + c.expected) << c.raw;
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
        const char* name;
        int size;
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {"Gstring1", 80, "Hello", "str       Gstring1   [  80] = \"Hello\";"},
        {"Gstring1", 0, "", "str       Gstring1   [   0] = \"\";"},
        {"Lstring1", 255, "^M^J", "str       Lstring1   [ 255] = \"^M^J\";"},
        {"Lstring1234", 10, "x", "str       Lstring1234[  10] = \"x\";"},
        {"Lstring12345", 10, "x", "str       Lstring12345[  10] = \"x\";"},
        {"Lstring2", 12345, "x", "str       Lstring2   [12345] = \"x\";"},
    };
    for (const Case& c : cases) {
        TextBuffer out;
        out.append("before\n");
        strDeclaration(out, c.name, c.size, c.value);
        EXPECT_EQ(out.view(), std::string("before\n") + c.expected);
    }
}

TEST(Declarations, IntLines) {
    struct Case {
        const char* name;
        std::int32_t value;
        const char* expected;
    };
    const Case cases[] = {
        {"Gint1", 0, "int       Gint1       = 0;"},
        {"Lint1", -5, "int       Lint1       = -5;"},
        {"Gint1234567", 1, "int       Gint1234567 = 1;"},
        {"Gint12345678", 1, "int       Gint12345678 = 1;"},
        {"Gint2", INT32_MIN, "int       Gint2       = -2147483648;"},
        {"Gint3", INT32_MAX, "int       Gint3       = 2147483647;"},
    };
    for (const Case& c : cases) {
        TextBuffer out;
        out.append("before\n");
        intDeclaration(out, c.name, c.value);
        EXPECT_EQ(out.view(), std::string("before\n") + c.expected);
    }
}

}  // namespace
}  // namespace kovrin
