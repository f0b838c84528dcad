#include "driver/options.hpp"

#include <gtest/gtest.h>

namespace kovrin {
namespace {

using Args = std::vector<std::string>;

TEST(ScanOptions, RemovesEveryOverwriteOptionAndKeepsTheOrder) {
    struct Case {
        Args args;
        Args kept;
        bool overwrite;
    };
    const Case cases[] = {
        {{"kovrin"}, {"kovrin"}, false},
        {{"kovrin", "-o"}, {"kovrin"}, true},
        {{"kovrin", "/O", "host"}, {"kovrin", "host"}, true},
        {{"kovrin", "a", "-O", "b", "/o", "c", "-o"}, {"kovrin", "a", "b", "c"}, true},
        {{"kovrin", "-x", "/x", "-", "/", "-oo", "o", "--o"},
         {"kovrin", "-x", "/x", "-", "/", "-oo", "o", "--o"}, false},
        {{"kovrin", "a", "b"}, {"kovrin", "a", "b"}, false},
    };
    for (const Case& c : cases) {
        Args args = c.args;
        bool overwrite = false;
        EXPECT_EQ(scanOptions(args, overwrite), c.kept.size());
        EXPECT_EQ(args, c.kept);
        EXPECT_EQ(overwrite, c.overwrite) << c.args.size();
    }
}

TEST(ScanOptions, LeavesAFlagAlreadySet) {
    Args args = {"kovrin", "host"};
    bool overwrite = true;
    scanOptions(args, overwrite);
    EXPECT_TRUE(overwrite);
}

}  // namespace
}  // namespace kovrin
