// CodeBuffer: the code area of a compiled script as it is being made, with
// the source line of every instruction and record.
//
// Code offsets count from the first byte after the 12-byte header. Bytes are
// only appended, but for jump targets and call operands, which are patched
// in place once their offset is known (patch16). The buffer may grow past
// the 65,535 bytes that 16-bit offsets reach; the compiler checks the size
// once at the end and reports it, so that nothing here needs to fail.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "compiler/compile.hpp"
#include "format/opcodes.hpp"
#include "support/uninitialized_array.hpp"

namespace kovrin::compiler {

class CodeBuffer {
public:
    // Room for the code of a source of `sourceBytes`: compiled code is about
    // half the size of kovrin's text (a third in compiler-shaped scripts),
    // with an instruction every three bytes or so, and never more than the
    // 64 KB that a script can hold. Growing the two arrays from empty copied
    // them about twice over; a line for every fourth byte still made the
    // lines grow once in a script of 64 KB.
    void reserveFor(std::size_t sourceBytes) {
        const std::size_t bytes = std::min<std::size_t>(sourceBytes / 2, 0x10000);
        if (bytes > capacity_) grow(bytes - size_);
        lines_.reserve(bytes / 2);
    }

    // The offset of the next byte, as the format stores it (modulo 65,536).
    std::uint16_t offset() const { return static_cast<std::uint16_t>(size_); }
    std::size_t size() const { return size_; }

    // Starts an instruction or record at the current offset, made by `line`.
    void start(std::uint8_t byte, std::uint32_t line) {
        lines_.push_back({offset(), line});
        *room(1) = byte;
        ++size_;
    }
    // An instruction with a number or target operand, laid out as the opcode
    // table says: the operand's width comes from there. The room for the
    // longest instruction (five bytes) is made sure of once, and the bytes
    // written straight into it.
    void instruction(Opcode opcode, std::uint32_t line, std::int64_t operand = 0) {
        lines_.push_back({offset(), line});
        size_ += put(room(5), opcode, opcodeInfo(opcode).operand, operand);
    }
    // The same for an opcode known where it is written: the operand's
    // width is then settled when the compiler is built, not looked up.
    template <Opcode kOpcode>
    void instruction(std::uint32_t line, std::int64_t operand = 0) {
        constexpr Operand kind = opcodeInfo(kOpcode).operand;
        lines_.push_back({offset(), line});
        size_ += put(room(5), kOpcode, kind, operand);
    }
    void u8(unsigned value) {
        *room(1) = static_cast<std::uint8_t>(value);
        ++size_;
    }
    void u16(unsigned value) {
        std::uint8_t* const at = room(2);
        at[0] = static_cast<std::uint8_t>(value & 0xFF);
        at[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
        size_ += 2;
    }
    void i32(std::int32_t value) {
        const auto v = static_cast<std::uint32_t>(value);
        std::uint8_t* const at = room(4);
        for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
        size_ += 4;
    }
    void fill(std::size_t count, std::uint8_t value) {
        if (count == 0) return;
        std::memset(room(count), value, count);
        size_ += count;
    }
    void append(const char* data, std::size_t count) {
        if (count == 0) return;
        std::memcpy(room(count), data, count);
        size_ += count;
    }
    // Appends the code of `other`, made aside, with its lines moved to the
    // offsets where it now stands.
    void append(const CodeBuffer& other) {
        const std::uint16_t base = offset();
        for (const InstructionLine& l : other.lines_)
            lines_.push_back({static_cast<std::uint16_t>(base + l.offset), l.line});
        append(reinterpret_cast<const char*>(other.data()), other.size_);
    }
    // Overwrites the two bytes at `at` (a byte index) with `value`.
    void patch16(std::size_t at, unsigned value) {
        bytes_[at] = static_cast<std::uint8_t>(value & 0xFF);
        bytes_[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    }
    // The byte `back` places before the end, or -1 where there is none.
    int byteBack(std::size_t back) const {
        return back <= size_ ? bytes_[size_ - back] : -1;
    }

    std::uint8_t at(std::size_t index) const { return bytes_[index]; }
    // The code's size() bytes.
    const std::uint8_t* data() const { return bytes_.get(); }
    std::vector<InstructionLine>& lines() { return lines_; }

private:
    // Writes the instruction at `at`; returns its size.
    static std::size_t put(std::uint8_t* at, Opcode opcode, Operand kind, std::int64_t operand) {
        at[0] = static_cast<std::uint8_t>(opcode);
        const auto value = static_cast<std::uint32_t>(operand);
        switch (kind) {
        case Operand::None: return 1;
        case Operand::U8:
        case Operand::Text8:
            at[1] = static_cast<std::uint8_t>(value);
            return 2;
        case Operand::U16:
        case Operand::I16:
        case Operand::Target:
        case Operand::Text16:
            at[1] = static_cast<std::uint8_t>(value & 0xFF);
            at[2] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
            return 3;
        case Operand::I32:
            for (int i = 0; i < 4; ++i) at[1 + i] = static_cast<std::uint8_t>(value >> (8 * i));
            return 5;
        }
        return 1;
    }
    // Where the next `count` bytes go, grown to hold them if need be; the
    // caller adds what it wrote to size_.
    std::uint8_t* room(std::size_t count) {
        if (capacity_ - size_ < count) grow(count);
        return bytes_.get() + size_;
    }
    void grow(std::size_t count) {
        const std::size_t capacity = std::max<std::size_t>({capacity_ * 2, size_ + count, 64});
        std::unique_ptr<std::uint8_t[]> grown = makeUninitializedArray<std::uint8_t>(capacity);
        if (size_ != 0) std::memcpy(grown.get(), bytes_.get(), size_);
        bytes_ = std::move(grown);
        capacity_ = capacity;
    }

    // The bytes in an array of their own rather than a std::vector: a
    // vector checks its room for every byte pushed (an instruction is one
    // to five), and resizing it first to write in place sets every new
    // byte to zero before it is written; this checks once an instruction.
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::vector<InstructionLine> lines_;
};

}  // namespace kovrin::compiler
