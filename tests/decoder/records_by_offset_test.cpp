// RecordsByOffset against an ordered map as the model, where note() keeps a
// value already there and replace() overwrites it, and a set of the offsets
// marked due, where noteUnlessDue() notes nothing; over several functions
// in a row: each function sees none of the one before, whatever offsets
// either wrote, and the walk over a span of offsets visits what the model
// holds in that span, in order, round past FFFF.
#include "decoder/records_by_offset.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace kovrin {
namespace {

TEST(RecordsByOffset, HoldsTheFirstNoteOrTheLastReplacementAndWhatIsDueOfTheFunctionBeingDecoded) {
    std::mt19937 rng(7);
    RecordsByOffset table;
    table.cover(RecordsByOffset::kOffsets);  // code of 64 KB
    std::map<std::uint16_t, int> before;  // the function before
    std::set<std::uint16_t> dueBefore;
    for (int function = 0; function < 6; ++function) {
        table.startFunction();
        for (const auto& entry : before) ASSERT_FALSE(table.has(entry.first)) << "function " << function;
        for (const std::uint16_t k : dueBefore) ASSERT_FALSE(table.due(k)) << "function " << function;
        std::map<std::uint16_t, int> model;
        std::set<std::uint16_t> due;
        // Rising offsets with repeats, some functions crossing FFFF.
        auto k = static_cast<std::uint16_t>(function % 2 == 0 ? rng() % 30000 : 0xFF00 + rng() % 64);
        const auto start = k;
        for (int step = 0; step < 3000; ++step) {
            if (rng() % 3 != 0) k = static_cast<std::uint16_t>(k + 1 + rng() % 4);
            if (rng() % 16 == 0) {
                // Ahead of the notes, or at an offset noted already.
                const auto at = static_cast<std::uint16_t>(k + (rng() % 2 == 0 ? rng() % 40 : 0));
                table.markDue(at);
                due.insert(at);
            }
            const unsigned how = rng() % 8;
            if (how == 0) {
                table.replace(k, step);
                model[k] = step;
            } else if (how < 4) {
                ASSERT_EQ(table.noteUnlessDue(k, step), due.count(k) == 1) << "function " << function;
                if (due.count(k) == 0) model.emplace(k, step);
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
                    ASSERT_EQ(table.due(probe), due.count(probe) == 1);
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
        dueBefore = std::move(due);
    }
}

// The table covers the offsets of the code (cover()) and grows when a
// jump's target beyond them is marked or noted: what was noted and due
// before a growth is still there after it, an offset past the table reads
// as nothing, and a function after one that grew the table sees none of
// what it wrote.
TEST(RecordsByOffset, KeepsItsNotesAndWhatIsDueAcrossEveryGrowth) {
    RecordsByOffset table;
    table.cover(100);  // a small script's code
    table.startFunction();
    const std::uint16_t code[] = {0, 1, 50, 99};
    const std::uint16_t targets[] = {4095, 4096, 8191, 8192, 40000, 65535};
    int value = 0;
    for (const std::uint16_t k : code) EXPECT_FALSE(table.noteUnlessDue(k, value++)) << k;
    for (const std::uint16_t k : targets) {
        EXPECT_FALSE(table.has(k)) << k;
        EXPECT_EQ(table.lookup(k), std::nullopt) << k;
    }
    for (const std::uint16_t k : targets) {
        table.markDue(k);
        table.replace(static_cast<std::uint16_t>(k - 1), value++);
    }
    table.cover(RecordsByOffset::kOffsets);  // a larger script's code, in the same function
    value = 0;
    for (const std::uint16_t k : code) EXPECT_EQ(table.lookup(k), std::optional<int>(value++)) << k;
    for (const std::uint16_t k : targets) {
        EXPECT_TRUE(table.due(k)) << k;
        EXPECT_TRUE(table.noteUnlessDue(k, -1)) << k;
        EXPECT_EQ(table.lookup(static_cast<std::uint16_t>(k - 1)), std::optional<int>(value++)) << k;
    }
    table.startFunction();
    for (const std::uint16_t k : code) EXPECT_FALSE(table.has(k)) << k;
    for (const std::uint16_t k : targets) {
        EXPECT_FALSE(table.due(k)) << k;
        EXPECT_FALSE(table.has(static_cast<std::uint16_t>(k - 1))) << k;
    }
}

}  // namespace
}  // namespace kovrin
