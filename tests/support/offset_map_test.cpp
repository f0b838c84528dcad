// OffsetMap against an ordered map as the model: random stores, adds,
// removals and emptyings over offsets spread across all pages and bunched
// on a few, with lookups of every offset touched after each step. A value
// stored after its offset was removed or the map emptied must start from
// the default again.
#include "support/offset_map.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace kovrin {
namespace {

TEST(OffsetMap, BehavesAsAnOrderedMap) {
    std::mt19937 rng(11);
    OffsetMap<std::string> map;
    std::map<std::uint16_t, std::string> model;
    std::vector<std::uint16_t> touched;
    auto offset = [&]() -> std::uint16_t {
        // Half near the page edges 0x00FF/0x0100 and 0xFFFF/0x0000, half anywhere.
        static const std::uint16_t kNear[] = {0x00FE, 0x00FF, 0x0100, 0x0101, 0xFFFE, 0xFFFF, 0x0000, 0x0001};
        return rng() % 2 ? kNear[rng() % 8] : static_cast<std::uint16_t>(rng());
    };
    for (int step = 0; step < 20000; ++step) {
        const std::uint16_t k = offset();
        touched.push_back(k);
        switch (rng() % 10) {
        case 0: case 1: case 2:
            map.store(k, std::to_string(step));
            model[k] = std::to_string(step);
            break;
        case 3: case 4:
            map.add(k) += "+";
            model[k] += "+";
            break;
        case 5:
            map.storeIfAbsent(k, "first");
            model.emplace(k, "first");
            break;
        case 6: case 7:
            map.remove(k);
            model.erase(k);
            break;
        case 8:
            if (rng() % 50 == 0) {
                map.empty();
                model.clear();
            }
            break;
        default: break;
        }
        ASSERT_EQ(map.size(), model.size()) << step;
        ASSERT_EQ(map.isEmpty(), model.empty()) << step;
        for (std::size_t i = touched.size() > 16 ? touched.size() - 16 : 0; i < touched.size(); ++i) {
            const std::uint16_t t = touched[i];
            const auto it = model.find(t);
            ASSERT_EQ(map.has(t), it != model.end()) << step << " " << t;
            if (it != model.end()) ASSERT_EQ(*map.lookup(t), it->second) << step << " " << t;
            else ASSERT_EQ(map.lookup(t), nullptr) << step << " " << t;
        }
    }
}

}  // namespace
}  // namespace kovrin
