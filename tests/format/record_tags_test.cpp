// Record tags: 0 is filler, 24, 25 and 26 begin global records, the 45
// opcodes of the function-start set begin a function; everything else
// begins no record.
#include "format/record_tags.hpp"

#include <gtest/gtest.h>

namespace kovrin {
namespace {

bool startsFunction(unsigned o) {
    return (o >= 1 && o <= 23) || (o >= 27 && o <= 33) || (o >= 35 && o <= 37) ||
           (o >= 40 && o <= 46) || o == 48 || o == 49 || (o >= 256 && o <= 258);
}

TEST(RecordTags, KindOfEveryOpcode) {
    for (unsigned o = 0; o <= 0xFFFF; ++o) {
        const RecordKind expected = o == 0                   ? RecordKind::Filler
                                    : (o >= 24 && o <= 26)   ? RecordKind::Global
                                    : startsFunction(o)      ? RecordKind::Function
                                                             : RecordKind::None;
        EXPECT_EQ(recordKind(static_cast<Opcode>(o)), expected) << "opcode " << o;
    }
}

}  // namespace
}  // namespace kovrin
