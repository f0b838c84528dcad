// CodeBuilder: a small assembler for the code area of a compiled script, so
// that tests can state exact byte sequences readably.
//
// Bytes are appended in order. Code offsets count from the first code byte
// (the byte right after the 12-byte header is offset 0); offset() is the
// offset of the next byte, kept modulo 65,536 as the format stores offsets.
//
// Labels name code offsets. label("x") defines x at the current offset;
// ref("x") appends a 2-byte little-endian placeholder that code() fills in
// once every label is known, so references may point forwards or backwards.
// ref("x", d) refers to d bytes after x (d may be negative; the sum wraps to
// 16 bits). jump(opcode, "x") is an instruction byte followed by ref("x").
//
// Operands: u8/u16/i16/i32 append little-endian numbers. sized8(L, text)
// appends a 1-byte size L and then L + 1 bytes: the text padded with zero
// bytes (the layout of string literals, local string declarations and short
// string globals); str8(text) is sized8(text.size(), text), the text with one
// terminating zero. sized16 is the same with a 2-byte size (long string
// globals). endFunction() appends the end-of-function pair '&' 'B'.
//
// code() returns the code area; script() puts a 12-byte header in front of
// it (magic 0x1D0B, signature 0x1A2B, the uninterpreted words zero).
//
//   CodeBuilder b;
//   b.label("body").op(op::Int8Lit).u8(1).op(op::ExprStatement)
//    .label("test").op(op::Int16Lit).i16(3)
//    .jump(op::DoWhileTest, "body")
//    .endFunction();
//   std::vector<std::uint8_t> file = b.script("body");  // "body" is main
//
// Misuse (a byte value above 255, a label defined twice, a reference to a
// label never defined, a text longer than its storage) throws
// std::logic_error, which GoogleTest reports as a failure of the test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kovrin::test {

inline constexpr std::size_t kHeaderSize = 12;

// The fields of a script header as a test wants to write them.
struct ScriptHeader {
    std::uint16_t codeSize = 0;
    std::uint16_t mainOffset = 0;
    std::uint8_t magicLow = 0x0B;  // byte 0; 0x8B is also accepted by readers
};

// The 12 header bytes for `header`.
std::vector<std::uint8_t> headerBytes(const ScriptHeader& header);

class CodeBuilder {
public:
    // One instruction byte, or any single byte.
    CodeBuilder& op(unsigned byte);
    CodeBuilder& bytes(std::initializer_list<unsigned> values);
    // `count` copies of `value`.
    CodeBuilder& fill(std::size_t count, unsigned value);

    CodeBuilder& u8(unsigned value);
    CodeBuilder& u16(std::uint16_t value);
    CodeBuilder& i16(std::int16_t value);
    CodeBuilder& i32(std::int32_t value);
    CodeBuilder& sized8(unsigned size, std::string_view text);
    CodeBuilder& str8(std::string_view text);
    CodeBuilder& sized16(std::uint16_t size, std::string_view text);
    CodeBuilder& endFunction();

    CodeBuilder& label(const std::string& name);
    CodeBuilder& ref(const std::string& name, int delta = 0);
    CodeBuilder& jump(unsigned opcode, const std::string& name);

    // Code offset of the next byte, and the number of bytes so far.
    std::uint16_t offset() const { return static_cast<std::uint16_t>(bytes_.size()); }
    std::size_t size() const { return bytes_.size(); }
    // Code offset of a defined label.
    std::uint16_t offsetOf(const std::string& name) const;

    // The code area with every reference filled in.
    std::vector<std::uint8_t> code() const;
    // Header and code area: codeSize is the size of the code area (modulo
    // 65,536) and mainOffset the offset of `mainLabel`.
    std::vector<std::uint8_t> script(const std::string& mainLabel) const;
    std::vector<std::uint8_t> script(const ScriptHeader& header) const;

private:
    struct Reference {
        std::size_t at;
        std::string name;
        int delta;
    };
    std::vector<std::uint8_t> bytes_;
    std::map<std::string, std::uint16_t> labels_;
    std::vector<Reference> references_;
};

}  // namespace kovrin::test
