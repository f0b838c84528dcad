// Record tags: 24, 25 and 26 begin global records (flag 1), the 45 opcodes
// of the function-start set begin a function (flag 0); 0 and everything
// else give the caller's fallback.
#include "reader/record_tags.hpp"

#include <gtest/gtest.h>

#include <set>

namespace kovrin {
namespace {

bool startsFunction(unsigned o) {
    return (o >= 1 && o <= 23) || (o >= 27 && o <= 33) || (o >= 35 && o <= 37) ||
           (o >= 40 && o <= 46) || o == 48 || o == 49 || (o >= 256 && o <= 258);
}

TEST(RecordTags, TableHoldsTheGlobalTagsAndTheFunctionStartSet) {
    std::set<unsigned> seen;
    for (const RecordTag& tag : recordTagTable()) {
        EXPECT_TRUE(seen.insert(tag.opcode).second) << "twice: " << tag.opcode;
        const bool global = tag.opcode >= 24 && tag.opcode <= 26;
        EXPECT_TRUE(global || startsFunction(tag.opcode)) << tag.opcode;
        EXPECT_EQ(tag.flag, global ? 1 : 0) << tag.opcode;
    }
    EXPECT_EQ(seen.size(), 48u);
}

TEST(RecordTags, FlagOfEveryOpcode) {
    for (int fallback : {1, 7}) {
        for (unsigned o = 0; o <= 260; ++o) {
            const int expected = (o >= 24 && o <= 26) ? 1 : startsFunction(o) ? 0 : fallback;
            EXPECT_EQ(tagFlag(static_cast<Opcode>(o), fallback), expected)
                << "opcode " << o << " fallback " << fallback;
        }
    }
}

}  // namespace
}  // namespace kovrin
