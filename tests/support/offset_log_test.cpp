// OffsetLog against an ordered map as the model, where note() keeps a value
// already there and replace() overwrites it: runs of rising offsets with
// repeats (the decoder's order), runs whose offsets fall back now and then
// (16-bit offsets wrapping), and a run longer than a log keeps, with lookups
// of offsets noted and not noted.
#include "support/offset_log.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <random>

namespace kovrin {
namespace {

void checkAgainstModel(unsigned seed, bool falling) {
    std::mt19937 rng(seed);
    OffsetLog log;
    std::map<std::uint16_t, int> model;
    std::uint16_t k = static_cast<std::uint16_t>(falling ? rng() : rng() % 30000);
    for (int step = 0; step < 5000; ++step) {
        if (falling && rng() % 100 == 0) {
            k = static_cast<std::uint16_t>(k - rng() % 300);
        } else if (rng() % 3 != 0) {
            const auto next = static_cast<std::uint16_t>(k + 1 + rng() % 4);
            if (next < k && !falling) break;  // rising runs stop short of a wrap
            k = next;
        }
        if (rng() % 8 == 0) {
            log.replace(k, step);
            model[k] = step;
        } else {
            log.note(k, step);
            model.emplace(k, step);
        }
        if (step % 7 == 0) {
            for (const std::uint16_t probe :
                 {k, static_cast<std::uint16_t>(k - 1), static_cast<std::uint16_t>(rng())}) {
                const auto it = model.find(probe);
                const std::optional<int> expected =
                    it == model.end() ? std::nullopt : std::optional<int>(it->second);
                ASSERT_EQ(log.lookup(probe), expected) << "seed " << seed << " step " << step;
                ASSERT_EQ(log.has(probe), expected.has_value());
            }
        }
    }
}

TEST(OffsetLog, BehavesAsAMapOfFirstNotesAndLastReplacements) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
        checkAgainstModel(seed, false);
        checkAgainstModel(seed, true);
    }
}

TEST(OffsetLog, AFullLogMovesIntoItsMapAndKeepsEveryNote) {
    OffsetLog log;
    std::map<std::uint16_t, int> model;
    // Three notes per offset, the middle one a replacement now and then,
    // well past the notes a log keeps.
    const int count = static_cast<int>(OffsetLog::kLogLimit);
    for (int i = 0; i < count; ++i) {
        const auto k = static_cast<std::uint16_t>(i);
        log.note(k, 3 * i);
        model.emplace(k, 3 * i);
        if (i % 5 == 0) {
            log.replace(k, 3 * i + 1);
            model[k] = 3 * i + 1;
        }
        log.note(k, 3 * i + 2);
    }
    for (unsigned k = 0; k <= 0xFFFF; ++k) {
        const auto it = model.find(static_cast<std::uint16_t>(k));
        const std::optional<int> expected = it == model.end() ? std::nullopt : std::optional<int>(it->second);
        ASSERT_EQ(log.lookup(static_cast<std::uint16_t>(k)), expected) << k;
    }
}

TEST(OffsetLog, ClearForgetsEverythingAndRisesAgain) {
    OffsetLog log;
    log.note(500, 1);
    log.note(10, 2);  // falls: looked up through the map from here on
    EXPECT_EQ(log.lookup(10), 2);
    log.clear();
    EXPECT_FALSE(log.has(500));
    EXPECT_FALSE(log.has(10));
    log.note(10, 3);
    log.replace(10, 4);
    log.note(10, 5);
    EXPECT_EQ(log.lookup(10), 4);
    EXPECT_FALSE(log.has(500));
}

}  // namespace
}  // namespace kovrin
