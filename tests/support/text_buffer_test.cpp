#include "support/text_buffer.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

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

// A text too long to be held in the object keeps its storage when moved.
TEST(TextBuffer, MovesAndSwapsWithoutCopying) {
    TextBuffer a;
    a.append("first, and longer than the object holds");
    const char* storage = a.data();
    TextBuffer b(std::move(a));
    EXPECT_EQ(b.view(), "first, and longer than the object holds");
    EXPECT_EQ(b.data(), storage);
    TextBuffer c;
    c.append("second");
    b.swap(c);
    EXPECT_EQ(b.view(), "second");
    EXPECT_EQ(c.view(), "first, and longer than the object holds");
}

// Texts on either side of the inline store's size, appended to, moved,
// swapped and opened at the front.
TEST(TextBuffer, GrowsOutOfItselfAndMovesEitherWay) {
    TextBuffer small;
    small.append("Lint1");
    TextBuffer large;
    large.append("a name longer than the inline store");
    EXPECT_EQ(small.view(), "Lint1");
    EXPECT_EQ(large.view(), "a name longer than the inline store");

    small.swap(large);
    EXPECT_EQ(small.view(), "a name longer than the inline store");
    EXPECT_EQ(large.view(), "Lint1");

    TextBuffer moved(std::move(small));
    EXPECT_EQ(moved.view(), "a name longer than the inline store");
    EXPECT_TRUE(small.empty());
    small = std::move(large);
    EXPECT_EQ(small.view(), "Lint1");

    small += " = ";
    small.push_back('5');
    for (int i = 0; i < 5; ++i) small.append(small.view());  // from its own storage
    std::string expected = "Lint1 = 5";
    for (int i = 0; i < 5; ++i) expected += expected;
    EXPECT_EQ(small.view(), expected);

    TextBuffer front;
    front.append("x )");
    front.openFront(2);
    std::memcpy(front.data(), "( ", 2);
    EXPECT_EQ(front.view(), "( x )");
    front.truncate(1);
    EXPECT_EQ(front.view(), "(");
    front.assign(std::string(40, 'y'));
    EXPECT_EQ(front.view(), std::string(40, 'y'));
}

}  // namespace
}  // namespace kovrin
