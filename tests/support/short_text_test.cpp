#include "support/short_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace kovrin {
namespace {

// Texts on either side of the inline store's size, appended to, moved,
// swapped and opened at the front.
TEST(ShortText, GrowsOutOfItselfAndMovesEitherWay) {
    ShortText small;
    small.append("Lint1");
    ShortText large;
    large.append("a name longer than the inline store");
    EXPECT_EQ(small.view(), "Lint1");
    EXPECT_EQ(large.view(), "a name longer than the inline store");

    small.swap(large);
    EXPECT_EQ(small.view(), "a name longer than the inline store");
    EXPECT_EQ(large.view(), "Lint1");

    ShortText moved(std::move(small));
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

    ShortText front;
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
