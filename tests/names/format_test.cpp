#include "names/format.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kovrin {
namespace {

template <typename... Args>
std::string formatted(const char* format, Args... args) {
    std::string out = "previous text";
    formatTo(out, format, args...);
    return out;
}

TEST(Format, ConversionsTheDecoderUses) {
    struct Case {
        std::string got;
        const char* want;
    };
    const Case cases[] = {
        {formatted("%s", "Hello"), "Hello"},
        {formatted("%s", ""), ""},
        {formatted("%-*s|", 11, "Gint1"), "Gint1      |"},
        {formatted("%-*s|", 11, "Gstring1234"), "Gstring1234|"},
        {formatted("%-*s|", 11, "Gstring12345"), "Gstring12345|"},
        {formatted("%i", -32768), "-32768"},
        {formatted("%4i|", 7), "   7|"},
        {formatted("%4i|", -7), "  -7|"},
        {formatted("%4i|", 12345), "12345|"},
        {formatted("%li", -2147483647L - 1), "-2147483648"},
        {formatted("%04X", 0x1A), "001A"},
        {formatted("%04X", 0xBEEF), "BEEF"},
        {formatted("%04X", 0x12345), "12345"},
        {formatted("\r%li%%\r", 42L), "\r42%\r"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Format, ToReplacesAppendAdds) {
    std::string s = "abc";
    formatAppend(s, "%s%i", "-", 1);
    EXPECT_EQ(s, "abc-1");
    formatTo(s, "%s", "x");
    EXPECT_EQ(s, "x");
    formatTo(s, "%s", "");
    EXPECT_EQ(s, "");
}

TEST(Format, LengthIsUnbounded) {
    for (std::size_t n : {1020u, 1021u, 1022u, 1023u, 1024u, 10001u, 70000u}) {
        std::string text(n, 'x');
        text[n / 2] = 'y';
        std::string s = "old";
        formatTo(s, "(%s)", text.c_str());
        EXPECT_EQ(s, "(" + text + ")") << n;
        s = "pre";
        formatAppend(s, "(%s)", text.c_str());
        EXPECT_EQ(s, "pre(" + text + ")") << n;
    }
}

TEST(Format, ArgumentMayBeTheTargetItself) {
    for (std::size_t n : {5u, 12000u}) {
        const std::string text(n, 'e');
        std::string s = text;
        formatTo(s, "( %s )", s.c_str());
        EXPECT_EQ(s, "( " + text + " )") << n;
        s = text;
        formatAppend(s, "%s", s.c_str());
        EXPECT_EQ(s, text + text) << n;
    }
}

}  // namespace
}  // namespace kovrin
