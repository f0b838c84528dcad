#include "reader/record_tags.hpp"

#include <array>

namespace kovrin {

namespace {

constexpr std::array<RecordTag, 48> buildTable() {
    std::array<RecordTag, 48> table{};
    std::size_t n = 0;
    auto put = [&](Opcode first, Opcode last, int flag) {
        for (Opcode o = first; o <= last; ++o) table[n++] = RecordTag{o, flag};
    };
    put(1, 23, 0);
    put(op::GlobalStr8, op::GlobalInt, 1);
    put(27, 33, 0);
    put(35, 37, 0);
    put(40, 46, 0);
    put(48, 49, 0);
    put(op::EndFunction, op::EmptyValue, 0);
    return table;
}

constexpr std::array<RecordTag, 48> kTags = buildTable();

}  // namespace

std::span<const RecordTag> recordTagTable() { return kTags; }

int tagFlag(Opcode opcode, int fallback) {
    if (opcode == 0) return fallback;
    for (const RecordTag& tag : kTags) {
        if (tag.opcode == opcode) return tag.flag;
    }
    return fallback;
}

}  // namespace kovrin
