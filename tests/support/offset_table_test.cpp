#include "support/offset_table.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kovrin {
namespace {

std::vector<std::pair<unsigned, std::string>> contents(const OffsetTable<std::string>& t) {
    std::vector<std::pair<unsigned, std::string>> out;
    for (std::size_t i = 0; i < t.size(); ++i) out.emplace_back(t.offsetAt(i), t.valueAt(i));
    return out;
}

TEST(OffsetTable, LowerBoundAndFind) {
    OffsetTable<int> t;
    t.store(10, 1);
    t.store(20, 2);
    t.store(30, 3);
    struct Case {
        std::uint16_t k;
        std::size_t lowerBound;
        long find;
    };
    const Case cases[] = {
        {0, 0, -1},  {5, 0, -1},  {10, 0, 0},  {15, 1, -1},     {20, 1, 1},
        {29, 2, -1}, {30, 2, 2},  {31, 3, -1}, {0xFFFF, 3, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.lowerBound(c.k), c.lowerBound) << c.k;
        EXPECT_EQ(t.find(c.k), c.find) << c.k;
        EXPECT_EQ(t.has(c.k), c.find >= 0) << c.k;
    }
}

TEST(OffsetTable, EmptyTable) {
    OffsetTable<int> t;
    EXPECT_TRUE(t.isEmpty());
    EXPECT_EQ(t.find(0), -1);
    EXPECT_EQ(t.find(0xFFFF), -1);
    EXPECT_EQ(t.lowerBound(0), 0u);
    EXPECT_EQ(t.lowerBound(0xFFFF), 0u);
    EXPECT_EQ(t.lookup(7), nullptr);
}

TEST(OffsetTable, StoreAndRemoveKeepOffsetOrder) {
    OffsetTable<std::string> t;
    // Offsets compare unsigned: 0x8000 and 0xFFFF sort above 0x7FFF.
    t.store(0xFFFF, "top");
    t.store(0x0030, "c");
    t.store(0x8000, "high");
    t.store(0x0010, "a");
    t.store(0x7FFF, "mid");
    t.store(0x0030, "C");  // replaces, adds nothing
    using Contents = std::vector<std::pair<unsigned, std::string>>;
    EXPECT_EQ(contents(t), (Contents{{0x0010, "a"}, {0x0030, "C"}, {0x7FFF, "mid"},
                                     {0x8000, "high"}, {0xFFFF, "top"}}));

    t.add(0x0010) += "+";  // add on a present offset gives its value
    t.add(0x0020) = std::string("b");  // add on an absent one makes a default value
    t.valueOf(0x8000) = "HIGH";
    *t.lookup(0x7FFF) += "!";
    t.remove(0x0030);
    t.remove(0x0031);  // absent: no change
    EXPECT_EQ(contents(t), (Contents{{0x0010, "a+"}, {0x0020, "b"}, {0x7FFF, "mid!"},
                                     {0x8000, "HIGH"}, {0xFFFF, "top"}}));

    t.empty();
    EXPECT_TRUE(t.isEmpty());
    EXPECT_EQ(t.find(0x0010), -1);
}

}  // namespace
}  // namespace kovrin
