// RecordsByOffset against an ordered map as the model, where note() keeps a
// value already there and replace() overwrites it, over several functions
// in a row: each function sees none of the one before, whatever offsets
// either wrote, and the walk over a span of offsets visits what the model
// holds in that span, in order, round past FFFF.
#include "decoder/records_by_offset.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace kovrin {
namespace {

TEST(RecordsByOffset, HoldsTheFirstNoteOrTheLastReplacementOfTheFunctionBeingDecoded) {
    std::mt19937 rng(7);
    RecordsByOffset table;
    std::map<std::uint16_t, int> before;  // the function before
    for (int function = 0; function < 6; ++function) {
        table.startFunction();
        for (const auto& entry : before) ASSERT_FALSE(table.has(entry.first)) << "function " << function;
        std::map<std::uint16_t, int> model;
        // Rising offsets with repeats, some functions crossing FFFF.
        auto k = static_cast<std::uint16_t>(function % 2 == 0 ? rng() % 30000 : 0xFF00 + rng() % 64);
        const auto start = k;
        for (int step = 0; step < 3000; ++step) {
            if (rng() % 3 != 0) k = static_cast<std::uint16_t>(k + 1 + rng() % 4);
            if (rng() % 8 == 0) {
                table.replace(k, step);
                model[k] = step;
            } else {
                table.note(k, step);
                model.emplace(k, step);
            }
            if (step % 7 == 0) {
                for (const std::uint16_t probe :
                     {k, static_cast<std::uint16_t>(k - 1), static_cast<std::uint16_t>(rng())}) {
                    const auto it = model.find(probe);
                    const std::optional<int> expected =
                        it == model.end() ? std::nullopt : std::optional<int>(it->second);
                    ASSERT_EQ(table.lookup(probe), expected) << "function " << function << " step " << step;
                    ASSERT_EQ(table.has(probe), expected.has_value());
                }
            }
        }
        std::vector<std::pair<std::uint16_t, int>> expected;
        for (std::uint16_t o = start;; ++o) {
            if (const auto it = model.find(o); it != model.end()) expected.emplace_back(o, it->second);
            if (o == k) break;
        }
        std::vector<std::pair<std::uint16_t, int>> visited;
        table.forEachFrom(start, k, [&](std::uint16_t o, int value) { visited.emplace_back(o, value); });
        EXPECT_EQ(visited, expected) << "function " << function;
        before = std::move(model);
    }
}

}  // namespace
}  // namespace kovrin
