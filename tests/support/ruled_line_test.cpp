#include "support/ruled_line.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace kovrin {
namespace {

TEST(RuledLine, LayoutTable) {
    struct Case {
        const char* text;
        int width;
        std::string expected;
    };
    const Case cases[] = {
        {"Kovrin v1.00", 79, std::string(64, '-') + " Kovrin v1.00 -\n"},
        {"abc", 6, " abc -\n"},                   // exactly width - 3: no dashes
        {"abcd", 6, " abcd -\n"},                 // longer than fits: no dashes
        {"", 5, "--  -\n"},
        {"x", 76, std::string(72, '-') + " x -\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        writeRuledLine(c.text, c.width, out);
        EXPECT_EQ(out.str(), c.expected) << c.text;
    }
}

}  // namespace
}  // namespace kovrin
