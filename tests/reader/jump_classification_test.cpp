// How the reader classifies a '+' jump by the code at its target: return
// (257, left unread), continue (259) and break (260) with the operand
// consumed, or a plain jump (43) with the operand left for the caller. The
// tests run in that order; offsets are unsigned 16-bit code offsets, also in
// code areas above 64 KB.
#include "reader/opcode_reader.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "reader/reader_steps.hpp"
#include "support/code_builder.hpp"

namespace kovrin {
namespace {

using test::CodeBuilder;
using test::none;
using test::opc;
using test::read1;
using test::read2;
using test::runReaderCase;

constexpr unsigned kB = 0x42;
constexpr unsigned kAmp = 0x26;

TEST(JumpClassification, Table) {
    std::vector<test::ReaderCase> cases = {
        {"target holding B: return, the whole jump stays unread",
         CodeBuilder().jump(op::Goto, "t").op(0).op(kAmp).label("t").op(kB).code(), 0,
         {opc(op::Return, 0), opc(op::Return, 0), read1(op::Goto, 1), read2(5, 3), opc(0, 4),
          opc(op::EndFunction, 6), none(6)}},
        {"return is tested before break",
         CodeBuilder().jump(op::Goto, "t").op(op::DoWhileTest).u16(0).label("t").op(kB).code(), 0,
         {opc(op::Return, 0)}},
        {"continue: an expression straight into a do test",
         CodeBuilder().op(0).jump(op::Goto, "t").op(op::ExprStatement)
             .label("t").op(op::Int16Lit).i16(5).op(op::GlobalRef).u16(0x10).op(14)
             .jump(op::DoWhileTest, "t").endFunction().code(), 0,
         {opc(0, 1), opc(op::Continue, 4), opc(op::ExprStatement, 5), opc(op::Int16Lit, 6)}},
        {"continue: the target is the do test itself",
         CodeBuilder().jump(op::Goto, "t").label("t").op(op::DoWhileTest).u16(0).code(), 0,
         {opc(op::Continue, 3), opc(op::DoWhileTest, 4)}},
        {"continue is tested before break",
         CodeBuilder().jump(op::Goto, "t").op(op::DoWhileTest).u16(0)
             .label("t").op(op::Int8Lit).u8(1).op(op::DoWhileTest).u16(0).code(), 0,
         {opc(op::Continue, 3), opc(op::DoWhileTest, 4)}},
        {"break: the target lies just behind a do test",
         CodeBuilder().jump(op::Goto, "t").op(0).op(op::DoWhileTest).u16(0)
             .label("t").op(op::ExprStatement).code(), 0,
         {opc(op::Break, 3), opc(0, 4)}},
        {"break: a do test just before the end, target at the end",
         CodeBuilder().jump(op::Goto, "t").op(0).op(op::DoWhileTest).u16(0).label("t").code(), 0,
         {opc(op::Break, 3), opc(0, 4), opc(op::DoWhileTest, 5), read2(0, 7), none(7)}},
        {"target beyond the end, no do test: goto",
         CodeBuilder().op(op::Goto).ref("end", 2).op(0).label("end").code(), 0,
         {opc(op::Goto, 1), read2(6, 3), opc(0, 4), none(4)}},
        {"backward onto a do test: goto, operand unread",
         CodeBuilder().label("t").op(op::DoWhileTest).u16(0).op(0).jump(op::Goto, "t").code(), 4,
         {opc(op::Goto, 5), read2(0, 7), none(7)}},
        {"backward onto B: goto",
         CodeBuilder().op(0).label("t").op(kB).op(0).jump(op::Goto, "t").code(), 3,
         {opc(op::Goto, 4), read2(1, 6)}},
        {"backward, just behind a do test: goto",
         CodeBuilder().op(op::DoWhileTest).u16(0).label("t").op(0).jump(op::Goto, "t").code(), 4,
         {opc(op::Goto, 5), read2(3, 7)}},
        // The '+' at 0x41 jumps to 0x42, its own operand, whose low byte is
        // 'B': not forward, so no return.
        {"a target equal to codePos is not forward",
         CodeBuilder().fill(0x41, 0).op(op::Goto).u16(0x42).code(), 0x41,
         {opc(op::Goto, 0x42), read2(0x42, 0x44)}},
        // The '+' at 0x25 jumps to 0x29: T - 3 is its own operand, whose low
        // byte is a do test, but T - 3 is not above codePos.
        {"break needs T - 3 above codePos",
         CodeBuilder().fill(0x25, 0).op(op::Goto).u16(0x29).op(op::ExprStatement)
             .op(op::ExprStatement).code(), 0x25,
         {opc(op::Goto, 0x26), read2(0x29, 0x28)}},
        {"+ as the last byte: goto, the operand reads as zero",
         CodeBuilder().op(0).op(op::Goto).code(), 0,
         {opc(0, 1), opc(op::Goto, 2), read2(0, 2), none(2)}},
        {"+ with one byte behind it: goto",
         CodeBuilder().op(op::Goto).op(5).code(), 0,
         {opc(op::Goto, 1), read2(5, 2), none(2)}},
        // Jumps into one run of expression code, in two orders: the answer
        // for a target must not depend on which scans ran before. c lies on
        // the operand of the 29 that the scan from a and b skips; f on the
        // operand of the 36 that the scan from d and e skips.
        {"jumps landing inside one scanned run, first to last",
         CodeBuilder().jump(op::Goto, "a").jump(op::Goto, "b").jump(op::Goto, "c")
             .jump(op::Goto, "d").jump(op::Goto, "e").jump(op::Goto, "f")
             .fill(3, op::ExprStatement)
             .label("a").op(op::Int8Lit).u8(1).label("b").op(op::GlobalRef)
             .label("c").bytes({op::ExprStatement, op::ExprStatement})
             .op(14).op(op::DoWhileTest).u16(0).op(op::ExprStatement)
             .label("d").op(14).label("e").op(op::Int16Lit)
             .label("f").bytes({op::DoWhileTest, 0}).op(op::ExprStatement).code(), 0,
         {opc(op::Continue, 3), opc(op::Continue, 6), opc(op::Goto, 7), read2(24, 9),
          opc(op::Goto, 10), read2(31, 12), opc(op::Goto, 13), read2(32, 15),
          opc(op::Continue, 18)}},
        {"jumps landing inside one scanned run, last to first",
         CodeBuilder().jump(op::Goto, "f").jump(op::Goto, "e").jump(op::Goto, "d")
             .jump(op::Goto, "c").jump(op::Goto, "b").jump(op::Goto, "a")
             .fill(3, op::ExprStatement)
             .label("a").op(op::Int8Lit).u8(1).label("b").op(op::GlobalRef)
             .label("c").bytes({op::ExprStatement, op::ExprStatement})
             .op(14).op(op::DoWhileTest).u16(0).op(op::ExprStatement)
             .label("d").op(14).label("e").op(op::Int16Lit)
             .label("f").bytes({op::DoWhileTest, 0}).op(op::ExprStatement).code(), 0,
         {opc(op::Continue, 3), opc(op::Goto, 4), read2(32, 6), opc(op::Goto, 7), read2(31, 9),
          opc(op::Goto, 10), read2(24, 12), opc(op::Continue, 15), opc(op::Continue, 18)}},
    };
    // A target holding an instruction that is not part of an expression
    // stops the continue scan, even where an operand and a do test follow.
    for (unsigned v : {op::Jump, op::CondJump, op::Goto, op::ExprStatement}) {
        const std::string name = "target holding " + std::to_string(v);
        cases.push_back({name + ": goto",
                         CodeBuilder().jump(op::Goto, "t").fill(3, 0)
                             .label("t").op(v).u16(0).op(op::DoWhileTest).u16(0).code(), 0,
                         {opc(op::Goto, 1), read2(6, 3)}});
        cases.push_back({name + " behind a do test: break",
                         CodeBuilder().jump(op::Goto, "t").op(op::DoWhileTest).u16(0)
                             .label("t").op(v).u16(0).op(op::DoWhileTest).u16(0).code(), 0,
                         {opc(op::Break, 3)}});
    }
    for (const auto& c : cases) runReaderCase(c);
}

TEST(JumpClassification, ContinueAndBreakKeepTheirTarget) {
    const std::vector<std::uint8_t> code = CodeBuilder()
        .jump(op::Goto, "test").op(0).label("test").op(op::DoWhileTest).u16(0)
        .label("after").jump(op::Goto, "after2").op(op::DoWhileTest).u16(0).label("after2")
        .code();
    OpcodeReader reader(code, nullptr);
    const std::optional<Instruction> cont = reader.readInstruction();
    ASSERT_TRUE(cont);
    EXPECT_EQ(cont->opcode, op::Continue);
    EXPECT_EQ(cont->offset, 0);
    EXPECT_EQ(cont->operand, 4);
    EXPECT_EQ(reader.readOpcode(), 0);
    EXPECT_EQ(reader.readOpcode(), op::DoWhileTest);
    EXPECT_EQ(reader.readU16(), 0);
    const std::optional<Instruction> brk = reader.readInstruction();
    ASSERT_TRUE(brk);
    EXPECT_EQ(brk->opcode, op::Break);
    EXPECT_EQ(brk->offset, 7);
    EXPECT_EQ(brk->operand, 13);
    EXPECT_EQ(brk->operandBytes, 0u);
}

// The same jumps when the reader's user claims their targets as the ends of
// while loops: plain jumps with their targets unread. A return stays a
// return.
TEST(JumpClassification, ClaimedTargetsMakePlainJumps) {
    struct Claims final : WhileLoops {
        bool claims(std::uint16_t target) const override { return target == 4 || target == 13 || target == 17; }
    } claims;
    const std::vector<std::uint8_t> code = CodeBuilder()
        .jump(op::Goto, "test").op(0).label("test").op(op::DoWhileTest).u16(0)
        .label("after").jump(op::Goto, "after2").op(op::DoWhileTest).u16(0).label("after2")
        .jump(op::Goto, "b").op(kAmpersandByte).label("b").op(kEndByte)
        .code();
    OpcodeReader reader(code, nullptr);
    reader.setWhileLoops(&claims);
    EXPECT_EQ(reader.readOpcode(), op::Goto);
    EXPECT_EQ(reader.readU16(), 4);
    EXPECT_EQ(reader.readOpcode(), 0);
    EXPECT_EQ(reader.readOpcode(), op::DoWhileTest);
    EXPECT_EQ(reader.readU16(), 0);
    EXPECT_EQ(reader.readOpcode(), op::Goto);
    EXPECT_EQ(reader.readU16(), 13);
    EXPECT_EQ(reader.readOpcode(), op::DoWhileTest);
    EXPECT_EQ(reader.readU16(), 0);
    EXPECT_EQ(reader.codePos(), 13);
    EXPECT_EQ(reader.readOpcode(), op::Return);
    EXPECT_EQ(reader.codePos(), 13);
}

// Bytes skipped behind each instruction that the continue scan walks
// through; -1 marks a length byte L followed by L + 1 bytes. Every other
// byte ends the scan with no.
std::map<unsigned, int> scanThroughOperands() {
    std::map<unsigned, int> m;
    for (unsigned v = 0; v <= 21; ++v) m[v] = 0;
    for (unsigned v : {48u, 49u, 56u}) m[v] = 0;
    for (unsigned v : {22u, 23u, 37u}) m[v] = 1;
    for (unsigned v : {29u, 30u, 31u, 32u, 36u, 44u, 45u}) m[v] = 2;
    for (unsigned v : {28u, 35u}) m[v] = 4;
    for (unsigned v : {27u, 33u}) m[v] = -1;
    return m;
}

// For every byte v at a forward target: v with its operand, then a do test.
// The operand bytes are '.', which ends the scan, so a scan that skips too
// little stops on one, and one that skips too much jumps over the do test.
TEST(JumpClassification, ContinueScanOverEveryInstructionByte) {
    const std::map<unsigned, int> through = scanThroughOperands();
    for (unsigned v = 0; v < 256; ++v) {
        CodeBuilder b;
        b.jump(op::Goto, "t").label("t").op(v);
        const auto it = through.find(v);
        if (it != through.end() && it->second >= 0) {
            b.fill(static_cast<std::size_t>(it->second), op::ExprStatement);
        } else if (it != through.end()) {
            b.u8(2).fill(3, op::ExprStatement);
        }
        b.op(op::DoWhileTest).fill(6, op::ExprStatement);

        test::ReaderCase c{"target byte " + std::to_string(v), b.code(), 0, {}};
        if (v == kB) {
            c.steps = {opc(op::Return, 0)};
        } else if (v == op::DoWhileTest || it != through.end()) {
            c.steps = {opc(op::Continue, 3)};
        } else {
            c.steps = {opc(op::Goto, 1), read2(3, 3)};
        }
        runReaderCase(c);
    }
}

TEST(JumpClassification, SixtyFourKWrap) {
    const test::ReaderCase cases[] = {
        // The '+' at 9 jumps back to 1: T - 3 wraps to 0xFFFE, which lies
        // 65,524 bytes ahead, and a do test stands there.
        {"backward target below 3 with a do test at 0xFFFE: break",
         CodeBuilder().fill(9, 0).op(op::Goto).u16(1).fill(65534 - 12, 0)
             .op(op::DoWhileTest).u16(0).code(), 9,
         {opc(op::Break, 12), opc(0, 13)}},
        {"backward target below 3 with no do test at 0xFFFE: goto",
         CodeBuilder().fill(9, 0).op(op::Goto).u16(1).fill(65534 - 12, 0)
             .op(op::ExprStatement).u16(0).code(), 9,
         {opc(op::Goto, 10), read2(1, 12)}},
        {"after the wrap code offsets start again from 0",
         CodeBuilder().fill(65546, 0).jump(op::Goto, "t").op(op::ExprStatement)
             .label("t").op(op::GlobalRef).u16(1).op(op::DoWhileTest).u16(0).code(), 65546,
         {opc(op::Continue, 65549), opc(op::ExprStatement, 65550)}},
        // The '+' at 65530 jumps to 65540, which is offset 4: below codePos,
        // so the do test there does not make it a continue.
        {"a target past the wrap counts as backward",
         CodeBuilder().fill(65530, 0).jump(op::Goto, "t").fill(7, 0)
             .label("t").op(op::DoWhileTest).u16(0).code(), 65530,
         {opc(op::Goto, 65531), read2(4, 65533)}},
        {"a return onto offset 0xFFFF, the last below the wrap",
         CodeBuilder().fill(65530, 0).jump(op::Goto, "t").op(0).op(kAmp).label("t").op(kB).code(),
         65530,
         {opc(op::Return, 65530), read1(op::Goto, 65531), read2(0xFFFF, 65533), opc(0, 65534),
          opc(op::EndFunction, 65536), none(65536)}},
    };
    for (const auto& c : cases) runReaderCase(c);
}

// The classification as a plain stream reader would make it, scanning afresh
// for every jump: `plus` is the position of the '+' byte.
Opcode plainClassification(const std::vector<std::uint8_t>& code, std::size_t plus) {
    const std::map<unsigned, int> through = scanThroughOperands();
    const std::size_t p = plus + 1;
    const auto k = static_cast<std::uint16_t>(p);
    if (p + 2 > code.size()) return op::Goto;
    const auto t = static_cast<std::uint16_t>(code[p] | (code[p + 1] << 8));
    if (t > k) {
        std::size_t at = p + (t - k);
        if (at < code.size()) {
            if (code[at] == kB) return op::Return;
            while (at < code.size()) {
                if (code[at] == op::DoWhileTest) return op::Continue;
                const auto it = through.find(code[at]);
                if (it == through.end()) break;
                if (it->second >= 0) {
                    at += 1 + static_cast<std::size_t>(it->second);
                } else {
                    if (at + 1 >= code.size()) break;
                    at += 2 + code[at + 1] + 1u;
                }
            }
        }
    }
    const auto u = static_cast<std::uint16_t>(t - 3);
    if (u > k) {
        const std::size_t at = p + (u - k);
        if (at < code.size() && code[at] == op::DoWhileTest) return op::Break;
    }
    return op::Goto;
}

// Random code above 64 KB, rich in expression bytes, do tests and short
// jumps, read opcode by opcode with counted reads of random length in
// between: every '+' is classified as a fresh scan would, and codePos stays
// the position modulo 65,536.
TEST(JumpClassification, RandomCodeMatchesAPlainRescan) {
    const std::vector<unsigned> expression = {0, 5, 14, 21, 22, 23, 28, 29, 31, 33, 35, 36,
                                              37, 44, 45, 48, 49, 56, 27};
    // One reader serves every seed, restarted for each: the codes are of
    // about one length, and its tables must not hand one code's answers to
    // the next.
    OpcodeReader reader({}, nullptr);
    for (unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 rng(seed);
        CodeBuilder b;
        while (b.size() < 150000) {
            const unsigned kind = rng() % 100;
            if (kind < 55) {
                b.op(expression[rng() % expression.size()]);
            } else if (kind < 65) {
                b.op(op::DoWhileTest);
            } else if (kind < 80) {
                const int distance = static_cast<int>(rng() % 160) - 40;
                b.op(op::Goto).u16(static_cast<std::uint16_t>(b.offset() + distance));
            } else if (kind < 83) {
                b.op(kB);
            } else if (kind < 85) {
                b.op(kAmp);
            } else {
                b.op(rng() % 256);
            }
        }
        const std::vector<std::uint8_t> code = b.code();

        reader.restart(code, nullptr);
        std::map<Opcode, int> seen;
        std::uint8_t buffer[4];
        while (true) {
            const std::size_t before = reader.position();
            const std::optional<Opcode> o = reader.readOpcode();
            if (!o) break;
            if (code[before] == op::Goto) {
                ASSERT_EQ(*o, plainClassification(code, before)) << "seed " << seed << " at " << before;
                ++seen[*o];
            }
            ASSERT_EQ(reader.codePos(), static_cast<std::uint16_t>(reader.position()));
            // A return left at its '+' is consumed as the return statement would.
            const std::size_t extra =
                (*o == op::Return && reader.peekByte() == op::Goto) ? 3 : rng() % 4;
            reader.readCounted(buffer, extra);
            ASSERT_EQ(reader.codePos(), static_cast<std::uint16_t>(reader.position()));
        }
        EXPECT_EQ(reader.position(), code.size());
        // The run met every kind of jump.
        for (Opcode kind : {op::Return, op::Continue, op::Break, op::Goto}) {
            EXPECT_GT(seen[kind], 0) << "seed " << seed << " kind " << kind;
        }
    }
}

}  // namespace
}  // namespace kovrin
