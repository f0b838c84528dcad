// OpcodeReader: the one reader through which every byte of a script's code
// area is taken.
//
// It holds the code area (the bytes after the 12-byte header) in memory and
// delivers it as instructions: each with its opcode, its code offset and its
// operand as the opcode table lays it out (readInstruction), or, for the
// decoder's inner loop, as the opcode alone, its operand then taken with the
// typed counted reads the instruction's handler knows it needs (which spares
// every instruction a second dispatch on its layout). `codePos` is the
// code offset of the next unread byte, the read position modulo 65,536
// (the bytes consumed, in unsigned 16-bit arithmetic): it is not kept apart
// from the position, whose every move would then be two stores.
// Look-aheads (the jump classification, peeks) never touch it.
//
// A '+' jump is classified by what lies at its target: onto an end of
// function it is a return (257, left unread for the return statement to
// consume), onto an expression that runs straight into a do/while test a
// continue (259), just past a do/while test a break (260); otherwise it is
// delivered as 43 with its operand unread. A continue or break whose target
// a user's while loops claim (while_loops.hpp) is delivered as 43 too.
//
// Nothing is ever read outside the code area. A counted read that meets the
// end takes each missing byte of a number as zero and counts only the bytes
// it got.
//
// Before every opcode it reads, the reader tells a watcher that asked for
// it the position it stands at (position_watch.hpp): that is how the
// progress figure follows the reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "format/opcodes.hpp"
#include "reader/position_watch.hpp"
#include "reader/while_loops.hpp"

namespace kovrin {

// One instruction with its operand, as the opcode table lays it out.
struct Instruction {
    Opcode opcode = 0;
    std::uint16_t offset = 0;   // the code offset of its first byte
    std::size_t position = 0;   // its first byte in the code area
    // The operand: a number, a jump target, a text's declared length; for a
    // return the target of the jump that carries it out, for a continue or
    // a break the target the classification consumed.
    std::int64_t operand = 0;
    std::span<const std::uint8_t> stored;  // a text's stored bytes, zero bytes included
    std::size_t operandBytes = 0;          // bytes read behind the opcode
    bool cutShort = false;                 // the input ended inside the operand
};

class OpcodeReader {
public:
    // `code` must outlive the reader; so must `watch`, which may be nullptr.
    explicit OpcodeReader(std::span<const std::uint8_t> code, PositionWatch* watch = nullptr);

    // Starts over on another code area, as a reader made for it would, but
    // keeps the storage of its tables for it.
    void restart(std::span<const std::uint8_t> code, PositionWatch* watch = nullptr);

    std::uint16_t codePos() const { return static_cast<std::uint16_t>(pos_); }
    // The code area being read.
    std::span<const std::uint8_t> code() const { return code_; }
    // Read position in the code area; equals codePos() modulo 65,536.
    std::size_t position() const { return pos_; }
    bool atEnd() const { return pos_ >= code_.size(); }

    // The next opcode, or nullopt at the end of the input. Most opcodes are
    // their own byte and are taken here; jumps, '&' sequences, the end of
    // the input and a position due to the watcher go the long way.
    std::optional<Opcode> readOpcode() {
        Opcode opcode = 0;
        if (!readOpcodeInto(opcode)) return std::nullopt;
        return opcode;
    }
    // As readOpcode(), the end of the input told by the result (false, and
    // `opcode` left as it was): a loop that reads an opcode at every step
    // keeps it where it is, where an optional went through memory.
    bool readOpcodeInto(Opcode& opcode) {
        if (pos_ < fastEnd_) {
            const std::uint8_t b = code_[pos_];
            if (b != kJumpByte && b != kAmpersandByte) {
                ++pos_;
                opcode = b;
                return true;
            }
        }
        const std::optional<Opcode> slow = readOpcodeSlow();
        if (!slow) return false;
        opcode = *slow;
        return true;
    }

    // The while loops to ask before a continue or a break is delivered;
    // nullptr asks none. They must outlive their use.
    void setWhileLoops(const WhileLoops* loops) { whileLoops_ = loops; }

    // The next instruction with its operand, from the position reading
    // stands at; nullopt where readOpcode() gives none. A return takes the
    // jump behind it, which belongs to it.
    std::optional<Instruction> readInstruction() {
        const std::size_t position = pos_;
        const std::uint16_t offset = codePos();
        const std::optional<Opcode> opcode = readOpcode();
        if (!opcode) return std::nullopt;
        return completeInstruction(*opcode, offset, position);
    }
    // The operand of `opcode`, just read from `offset` (at `position`), as
    // readInstruction() reads it. A record tag reads the operand of its
    // record; an opcode that is no instruction reads none.
    Instruction completeInstruction(Opcode opcode, std::uint16_t offset, std::size_t position);
    // A text operand's characters: its stored bytes with the zero bytes left
    // out.
    static std::string storedText(std::span<const std::uint8_t> stored);

    // Counted reads. Up to `n` bytes are consumed and counted; the number
    // actually read is returned.
    std::size_t readCounted(std::uint8_t* buffer, std::size_t n);
    // Counted little-endian numbers; missing bytes at the end read as zero.
    std::uint8_t readU8() {
        if (pos_ >= code_.size()) return 0;
        advance(1);
        return code_[pos_ - 1];
    }
    std::uint16_t readU16() {
        if (code_.size() - pos_ < 2) return readU16Slow();
        advance(2);
        return static_cast<std::uint16_t>(code_[pos_ - 2] | (code_[pos_ - 1] << 8));
    }
    std::int16_t readI16() { return static_cast<std::int16_t>(readU16()); }
    std::int32_t readI32() {
        if (code_.size() - pos_ < 4) return readI32Slow();
        advance(4);
        const std::uint8_t* b = code_.data() + pos_ - 4;
        return static_cast<std::int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
    }
    // A counted run of `n` bytes appended to `text` with the zero bytes left
    // out; stops early at the end of the input.
    void readText(std::size_t n, std::string& text);
    // A counted run of up to `n` bytes as they stand, zero bytes included;
    // shorter at the end of the input.
    std::span<const std::uint8_t> readSpan(std::size_t n);

    // The two bytes just behind the read position as a little-endian word:
    // the target of a continue or a break, which the classification
    // consumed. Zero where fewer than two bytes have been read.
    std::uint16_t wordBehind() const {
        if (pos_ < 2 || pos_ > code_.size()) return 0;
        return static_cast<std::uint16_t>(code_[pos_ - 2] | (code_[pos_ - 1] << 8));
    }

    // The next byte without consuming it; -1 at the end.
    int peekByte() const { return pos_ < code_.size() ? code_[pos_] : -1; }
    // Copies the `n` bytes `distance` bytes after the read position; false
    // (copying nothing) when they are not all there.
    bool peekAhead(std::size_t distance, std::uint8_t* buffer, std::size_t n) const {
        const std::size_t at = pos_ + distance;
        if (at > code_.size() || code_.size() - at < n) return false;
        std::memcpy(buffer, code_.data() + at, n);
        return true;
    }

private:
    std::optional<Opcode> readOpcodeSlow();
    std::uint16_t readU16Slow();
    std::int32_t readI32Slow();
    void advance(std::size_t n) { pos_ += n; }
    Opcode classifyJump();
    bool claimed(std::uint16_t target) const { return whileLoops_ != nullptr && whileLoops_->claims(target); }
    bool reachesLoopTest(std::size_t at);

    std::span<const std::uint8_t> code_;
    std::size_t pos_ = 0;  // the code offset in its low 16 bits

    PositionWatch* watch_;
    const WhileLoops* whileLoops_ = nullptr;
    // The lowest position the watcher is to be told of.
    std::uint32_t watchNext_ = 0;
    // Where the short way of readOpcode() ends: the end of the code, or
    // the position at which the code offset reaches `watchNext_`, whichever
    // comes first, as it stood when the long way last set it. The reading
    // moves the position and the offset together, so one comparison stands
    // for the two (the offset below the watcher's next position, the
    // position inside the code), and a position at or past it goes the long
    // way, which sets it again.
    std::size_t fastEnd_ = 0;

    // Answers of the continue scan by start position, a bit each: whether a
    // scan has passed through the position, and whether it reached a loop
    // test from there. Every position a scan passes through has the scan's
    // answer, so each byte is scanned at most once however many jumps land
    // on it. Bits, not bytes: the tables are cleared for every script, and
    // clearing one byte per byte of code swept the processor's nearest cache.
    std::vector<std::uint64_t> scanned_;
    std::vector<std::uint64_t> reaches_;
    std::vector<std::size_t> scanTrail_;
};

}  // namespace kovrin
