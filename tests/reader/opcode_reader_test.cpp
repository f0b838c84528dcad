// The opcode stream outside the jump classification: plain instruction
// bytes, the '&' sequences, counted operand reads (cut short at the end of
// the code), look-aheads, and codePos past 64 KB.
#include "reader/opcode_reader.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "reader/reader_steps.hpp"
#include "support/code_builder.hpp"

namespace kovrin {
namespace {

using test::CodeBuilder;
using test::none;
using test::opc;
using test::read2;
using test::runReaderCase;

constexpr unsigned kAmp = 0x26;
constexpr unsigned kB = 0x42;

TEST(OpcodeReader, PlainBytesAreTheirOwnOpcodeWithOperandsUnread) {
    for (unsigned b = 0; b < 256; ++b) {
        if (b == kAmp || b == op::Goto) continue;
        runReaderCase({"byte " + std::to_string(b), {static_cast<std::uint8_t>(b), 0xFF}, 0,
                       {opc(b, 1), opc(0xFF, 2), none(2)}});
    }
}

TEST(OpcodeReader, AmpersandSequences) {
    const test::ReaderCase cases[] = {
        {"& B ends the function, both bytes counted", {kAmp, kB, 0x00}, 0,
         {opc(op::EndFunction, 2), opc(0, 3), none(3)}},
        {"& * is an empty value; the * is read next", {kAmp, 0x2A, 0x05, 0x00}, 0,
         {opc(op::EmptyValue, 1), opc(op::CondJump, 2), read2(5, 4)}},
        {"& before another byte is a return; the byte is read next", {kAmp, 0x05}, 0,
         {opc(op::Return, 1), opc(5, 2), none(2)}},
        {"& before a lower-case b is a return", {kAmp, 0x62}, 0,
         {opc(op::Return, 1), opc(0x62, 2)}},
        {"& & B: a return, then the end", {kAmp, kAmp, kB}, 0,
         {opc(op::Return, 1), opc(op::EndFunction, 3), none(3)}},
        {"& before a jump: a return, then the jump", {kAmp, op::Goto, 0x10, 0x00}, 0,
         {opc(op::Return, 1), opc(op::Goto, 2), read2(0x10, 4)}},
        {"& as the last byte: no opcode, the & stays counted", {0x00, kAmp}, 0,
         {opc(0, 1), none(2), none(2)}},
        {"an empty code area", {}, 0, {none(0)}},
        {"an instruction as the last byte", {op::ExprStatement}, 0,
         {opc(op::ExprStatement, 1), none(1)}},
    };
    for (const auto& c : cases) runReaderCase(c);
}

TEST(OpcodeReader, CountedNumbersAreLittleEndianWithMissingBytesZero) {
    enum class Kind { U8, U16, I16, I32 };
    struct Case {
        std::vector<std::uint8_t> code;
        Kind kind;
        long long expected;
        std::size_t position;
    };
    const Case cases[] = {
        {{0x07}, Kind::U8, 7, 1},
        {{0xFF}, Kind::U8, 255, 1},
        {{}, Kind::U8, 0, 0},
        {{0x01, 0x02}, Kind::U16, 0x0201, 2},
        {{0xFF, 0xFF}, Kind::U16, 65535, 2},
        {{0xFF, 0xFF}, Kind::I16, -1, 2},
        {{0x00, 0x80}, Kind::I16, -32768, 2},
        {{0xFF}, Kind::I16, 255, 1},  // the missing high byte is zero
        {{}, Kind::U16, 0, 0},
        {{0x01, 0x02, 0x03, 0x04, 0x05}, Kind::I32, 0x04030201, 4},
        {{0x00, 0x00, 0x00, 0x80}, Kind::I32, INT32_MIN, 4},
        {{0xFF, 0xFF, 0xFF, 0xFF}, Kind::I32, -1, 4},
        {{0xFF, 0xFF, 0xFF}, Kind::I32, 0x00FFFFFF, 3},
    };
    for (const Case& c : cases) {
        OpcodeReader reader(c.code, nullptr);
        long long got = 0;
        switch (c.kind) {
        case Kind::U8: got = reader.readU8(); break;
        case Kind::U16: got = reader.readU16(); break;
        case Kind::I16: got = reader.readI16(); break;
        case Kind::I32: got = reader.readI32(); break;
        }
        EXPECT_EQ(got, c.expected) << "case " << (&c - cases);
        EXPECT_EQ(reader.position(), c.position) << "case " << (&c - cases);
        EXPECT_EQ(reader.codePos(), c.position) << "case " << (&c - cases);
    }
}

TEST(OpcodeReader, CountedReadsStopAtTheEnd) {
    const std::vector<std::uint8_t> code = {0x41, 0x00, 0x42};
    OpcodeReader reader(code, nullptr);
    std::uint8_t buffer[5] = {};
    EXPECT_EQ(reader.readCounted(buffer, 2), 2u);
    EXPECT_EQ(reader.readCounted(buffer + 2, 3), 1u);
    EXPECT_EQ(reader.readCounted(buffer + 3, 1), 0u);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 3), code);
    EXPECT_EQ(reader.codePos(), 3);
    EXPECT_TRUE(reader.atEnd());
}

TEST(OpcodeReader, TextDropsZeroBytesAndKeepsWhatACutShortRunHas) {
    struct Case {
        std::vector<std::uint8_t> code;
        std::size_t count;
        std::string expected;
        std::size_t position;
    };
    const Case cases[] = {
        {{0x41, 0x00, 0x42, 0x43}, 3, "AB", 3},
        {{0x00, 0x00}, 2, "", 2},
        {{0x41, 0x42}, 5, "AB", 2},
        {{}, 1, "", 0},
        {{0x41}, 0, "", 0},
        // Padding longer than a few words, with zero bytes inside the text
        // and a last letter just in front of a whole zero word.
        {{0x41, 0x00, 0x00, 0x42, 0x43, 0x00, 0x00, 0x00, 0x00, 0x44, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         27, "ABCD", 27},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x45}, 17, "E", 17},
    };
    for (const Case& c : cases) {
        OpcodeReader reader(c.code, nullptr);
        std::string text = ">";
        reader.readText(c.count, text);
        EXPECT_EQ(text, ">" + c.expected) << "case " << (&c - cases);
        EXPECT_EQ(reader.position(), c.position) << "case " << (&c - cases);
        EXPECT_EQ(reader.codePos(), c.position) << "case " << (&c - cases);
    }
}

TEST(OpcodeReader, LookAheadsNeitherMoveNorCount) {
    const std::vector<std::uint8_t> code = {0x10, 0x20, 0x30};
    OpcodeReader reader(code, nullptr);
    reader.readU8();
    struct Case {
        std::size_t distance;
        std::size_t count;
        bool ok;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {0, 2, true, {0x20, 0x30}},
        {1, 1, true, {0x30}},
        {2, 1, false, {}},
        {1, 2, false, {}},
        {0xFFFF, 1, false, {}},
    };
    for (const Case& c : cases) {
        std::uint8_t buffer[4] = {};
        EXPECT_EQ(reader.peekAhead(c.distance, buffer, c.count), c.ok) << "distance " << c.distance;
        if (c.ok) {
            EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + c.count), c.bytes);
        }
        EXPECT_EQ(reader.position(), 1u);
        EXPECT_EQ(reader.codePos(), 1);
    }
    EXPECT_EQ(reader.peekByte(), 0x20);
    reader.readU16();
    EXPECT_EQ(reader.peekByte(), -1);
    EXPECT_EQ(reader.position(), 3u);
}

TEST(OpcodeReader, CodePosWrapsPastSixtyFourKWhileThePositionGrows) {
    // 65,540 plain bytes, then the end of a function.
    const std::vector<std::uint8_t> code = CodeBuilder().fill(65540, 0x00).endFunction().code();
    OpcodeReader reader(code, nullptr);
    for (std::size_t i = 1; i <= 65540; ++i) {
        ASSERT_EQ(reader.readOpcode(), Opcode{0});
        ASSERT_EQ(reader.position(), i);
        ASSERT_EQ(reader.codePos(), static_cast<std::uint16_t>(i));
    }
    EXPECT_EQ(reader.codePos(), 4);
    EXPECT_EQ(reader.readOpcode(), op::EndFunction);
    EXPECT_EQ(reader.position(), 65542u);
    EXPECT_EQ(reader.codePos(), 6);
    EXPECT_EQ(reader.readOpcode(), std::nullopt);
}

// Instructions with their operands, as the table lays them out: where each
// begins, its operand, the bytes it took, and whether the end of the input
// cut it short.
TEST(OpcodeReader, InstructionsCarryTheirOperands) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> code;
        Opcode opcode;
        std::int64_t operand;
        std::string text;
        std::size_t operandBytes;
        bool cutShort;
    };
    const Case cases[] = {
        {"no operand", {0x08}, 8, 0, "", 0, false},
        {"u8", {0x25, 0xFF}, op::Int8Lit, 255, "", 1, false},
        {"i16", {0x24, 0xFB, 0xFF}, op::Int16Lit, -5, "", 2, false},
        {"i32", {0x23, 0x00, 0x00, 0x00, 0x80}, op::Int32Lit, INT32_MIN, "", 4, false},
        {"target", {0x28, 0x34, 0x12}, op::Jump, 0x1234, "", 2, false},
        {"text", {0x21, 0x03, 'a', 0, 'b', 0}, op::StringLit, 3, "ab", 5, false},
        {"text cut short", {0x21, 0x05, 'a', 'b'}, op::StringLit, 5, "ab", 3, true},
        {"number cut short", {0x23, 0x01}, op::Int32Lit, 1, "", 1, true},
        {"return and its jump", {0x26, 0x2B, 0x07, 0x00}, op::Return, 7, "", 3, false},
        {"return alone", {0x26, 0x2E}, op::Return, 0, "", 0, false},
        {"jump onto an end: a return", {0x2B, 0x05, 0x00, 0x26, 0x42}, op::Return, 5, "", 3, false},
        {"a record's tag reads its record", {0x18, 0x01, 'x', 0}, op::GlobalStr8, 1, "x", 3, false},
        {"no instruction", {0x22, 0x01}, 34, 0, "", 0, false},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> code = {0x00};
        code.insert(code.end(), c.code.begin(), c.code.end());
        OpcodeReader reader(code);
        ASSERT_EQ(reader.readOpcode(), Opcode{0}) << c.name;
        const std::optional<Instruction> in = reader.readInstruction();
        ASSERT_TRUE(in) << c.name;
        EXPECT_EQ(in->opcode, c.opcode) << c.name;
        EXPECT_EQ(in->offset, 1) << c.name;
        EXPECT_EQ(in->position, 1u) << c.name;
        EXPECT_EQ(in->operand, c.operand) << c.name;
        EXPECT_EQ(OpcodeReader::storedText(in->stored), c.text) << c.name;
        EXPECT_EQ(in->operandBytes, c.operandBytes) << c.name;
        EXPECT_EQ(in->cutShort, c.cutShort) << c.name;
    }
}

}  // namespace
}  // namespace kovrin
