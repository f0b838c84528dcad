// KeyIndex against a map as the model: keys spread over the whole range and
// keys next to one another (code offsets of neighbouring records), through
// growth and clearing, and every one of the 65,536 keys at once.
#include "support/key_index.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>

namespace kovrin {
namespace {

TEST(KeyIndex, FindsWhatWasInsertedUntilCleared) {
    std::mt19937 rng(3);
    KeyIndex index;
    for (int round = 0; round < 6; ++round) {
        std::map<std::uint16_t, int> model;
        const bool packed = round % 2 == 1;
        const int count = 40 << round;
        const auto base = static_cast<std::uint16_t>(rng());
        for (int i = 0; i < count; ++i) {
            const auto key = static_cast<std::uint16_t>(packed ? base + 3 * i : rng());
            if (model.count(key) != 0) continue;
            index.insert(key, i);
            model.emplace(key, i);
        }
        for (unsigned k = 0; k <= 0xFFFF; ++k) {
            const auto it = model.find(static_cast<std::uint16_t>(k));
            ASSERT_EQ(index.find(static_cast<std::uint16_t>(k)), it == model.end() ? -1 : it->second)
                << "round " << round << " key " << k;
        }
        index.clear();
        for (const auto& [key, value] : model) ASSERT_EQ(index.find(key), -1) << key;
    }
}

TEST(KeyIndex, HoldsEveryKey) {
    KeyIndex index;
    for (unsigned k = 0; k <= 0xFFFF; ++k) index.insert(static_cast<std::uint16_t>(k ^ 0x5A5A), static_cast<int>(k));
    for (unsigned k = 0; k <= 0xFFFF; ++k) ASSERT_EQ(index.find(static_cast<std::uint16_t>(k ^ 0x5A5A)), static_cast<int>(k));
}

}  // namespace
}  // namespace kovrin
