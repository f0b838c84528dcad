#include "support/code_builder.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace kovrin::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(CodeBuilder, LaysOutOperandsAndPatchesReferences) {
    CodeBuilder b;
    b.op(0x2B).ref("end")             // forward reference
        .label("top").i16(-2).i32(-2)
        .str8("AB").sized8(3, "x").sized16(1, "")
        .jump(0x29, "top").ref("top", -1)  // backward, and with a distance
        .label("end").endFunction();
    EXPECT_EQ(b.code(), (Bytes{0x2B, 0x1B, 0x00,                   // + end
                               0xFE, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF,  // i16, i32
                               0x02, 'A', 'B', 0x00,                // str8
                               0x03, 'x', 0x00, 0x00, 0x00,         // sized8
                               0x01, 0x00, 0x00, 0x00,              // sized16
                               0x29, 0x03, 0x00, 0x02, 0x00,        // ) top, top - 1
                               0x26, 0x42}));
    EXPECT_EQ(b.offsetOf("end"), 0x1B);
}

TEST(CodeBuilder, HeaderAndScript) {
    CodeBuilder b;
    b.op(0x1A).i32(0).label("main").endFunction();
    EXPECT_EQ(b.script("main"), (Bytes{0x0B, 0x1D, 0x2B, 0x1A, 0, 0, 0x07, 0, 0, 0, 0x05, 0,
                                       0x1A, 0, 0, 0, 0, 0x26, 0x42}));
    EXPECT_EQ(headerBytes({0x1234, 0xFFFE, 0x8B}),
              (Bytes{0x8B, 0x1D, 0x2B, 0x1A, 0, 0, 0x34, 0x12, 0, 0, 0xFE, 0xFF}));
}

TEST(CodeBuilder, OffsetsWrapAtSixtyFourK) {
    CodeBuilder b;
    b.fill(65538, 0).label("past").jump(0x2B, "past");
    const Bytes code = b.code();
    EXPECT_EQ(b.offsetOf("past"), 2);
    EXPECT_EQ(code[65539], 0x02);
    EXPECT_EQ(code[65540], 0x00);
}

TEST(CodeBuilder, MisuseThrows) {
    CodeBuilder b;
    EXPECT_THROW(b.op(256), std::logic_error);
    EXPECT_THROW(b.sized8(1, "abc"), std::logic_error);
    b.label("x");
    EXPECT_THROW(b.label("x"), std::logic_error);
    b.ref("nowhere");
    EXPECT_THROW(b.code(), std::logic_error);
}

}  // namespace
}  // namespace kovrin::test
