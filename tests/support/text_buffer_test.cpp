#include "support/text_buffer.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kovrin {
namespace {

TEST(TextBuffer, AppendsInsertsAndErases) {
    TextBuffer text;
    // An empty buffer has no storage; an empty text may have none either.
    text.append(text.view());
    text.append(std::string_view());
    text.appendPadded(nullptr, 0);
    EXPECT_TRUE(text.empty());
    text.append("if");
    text += " ( x )";
    text.push_back('\n');
    text.append(2, ' ');
    text += '{';
    EXPECT_EQ(text.view(), "if ( x )\n  {");
    text.erase(0, 3);
    EXPECT_EQ(text.view(), "( x )\n  {");
    text.truncate(5);
    EXPECT_EQ(text.view(), "( x )");
    EXPECT_EQ(text.back(), ')');
    text.appendPadded("    ----------------------------------------------------------------", 4);
    EXPECT_EQ(text.view(), "( x )    ");
    // A short piece is copied sixteen bytes at a time: only its own
    // characters count, also when the copy makes the buffer grow.
    const char* source = "0123456789abcdef";
    std::string expected(text.view());
    for (std::size_t n = 0; n <= 16; ++n) {
        text.appendShort(source, n);
        expected.append(source, n);
    }
    EXPECT_EQ(text.view(), expected);
    text.clear();
    EXPECT_EQ(text.view(), "");
}

// A text may be appended to the buffer it comes from, also when that makes
// the buffer grow and move.
TEST(TextBuffer, TakesTextFromItsOwnStorage) {
    TextBuffer text;
    text.append("abcdefgh");
    for (int i = 0; i < 12; ++i) text.append(text.view());
    std::string expected = "abcdefgh";
    for (int i = 0; i < 12; ++i) expected += expected;
    EXPECT_EQ(text.view(), expected);

}

TEST(TextBuffer, MovesAndSwapsWithoutCopying) {
    TextBuffer a;
    a.append("first");
    const char* storage = a.data();
    TextBuffer b(std::move(a));
    EXPECT_EQ(b.view(), "first");
    EXPECT_EQ(b.data(), storage);
    TextBuffer c;
    c.append("second");
    b.swap(c);
    EXPECT_EQ(b.view(), "second");
    EXPECT_EQ(c.view(), "first");
}

}  // namespace
}  // namespace kovrin
