#include "support/code_builder.hpp"

#include <stdexcept>

namespace kovrin::test {

namespace {
void putU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t value) {
    out[at] = static_cast<std::uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}
}  // namespace

std::vector<std::uint8_t> headerBytes(const ScriptHeader& header) {
    std::vector<std::uint8_t> out = {header.magicLow, 0x1D, 0x2B, 0x1A, 0, 0, 0, 0, 0, 0, 0, 0};
    putU16(out, 6, header.codeSize);
    putU16(out, 10, header.mainOffset);
    return out;
}

CodeBuilder& CodeBuilder::op(unsigned byte) {
    if (byte > 0xFF) throw std::logic_error("byte value above 255: " + std::to_string(byte));
    bytes_.push_back(static_cast<std::uint8_t>(byte));
    return *this;
}

CodeBuilder& CodeBuilder::bytes(std::initializer_list<unsigned> values) {
    for (unsigned v : values) op(v);
    return *this;
}

CodeBuilder& CodeBuilder::fill(std::size_t count, unsigned value) {
    for (std::size_t i = 0; i < count; ++i) op(value);
    return *this;
}

CodeBuilder& CodeBuilder::u8(unsigned value) { return op(value); }

CodeBuilder& CodeBuilder::u16(std::uint16_t value) {
    bytes_.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
    return *this;
}

CodeBuilder& CodeBuilder::i16(std::int16_t value) { return u16(static_cast<std::uint16_t>(value)); }

CodeBuilder& CodeBuilder::i32(std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        bytes_.push_back(static_cast<std::uint8_t>((v >> shift) & 0xFF));
    }
    return *this;
}

CodeBuilder& CodeBuilder::sized8(unsigned size, std::string_view text) {
    u8(size);
    if (text.size() > size + 1u) throw std::logic_error("text longer than its storage");
    for (char c : text) bytes_.push_back(static_cast<std::uint8_t>(c));
    return fill(size + 1u - text.size(), 0);
}

CodeBuilder& CodeBuilder::str8(std::string_view text) {
    return sized8(static_cast<unsigned>(text.size()), text);
}

CodeBuilder& CodeBuilder::sized16(std::uint16_t size, std::string_view text) {
    u16(size);
    const std::size_t storage = static_cast<std::size_t>(size) + 1;
    if (text.size() > storage) throw std::logic_error("text longer than its storage");
    for (char c : text) bytes_.push_back(static_cast<std::uint8_t>(c));
    return fill(storage - text.size(), 0);
}

CodeBuilder& CodeBuilder::endFunction() { return bytes({0x26, 0x42}); }

CodeBuilder& CodeBuilder::label(const std::string& name) {
    if (!labels_.emplace(name, offset()).second) {
        throw std::logic_error("label defined twice: " + name);
    }
    return *this;
}

CodeBuilder& CodeBuilder::ref(const std::string& name, int delta) {
    references_.push_back(Reference{bytes_.size(), name, delta});
    return u16(0);
}

CodeBuilder& CodeBuilder::jump(unsigned opcode, const std::string& name) {
    return op(opcode).ref(name);
}

std::uint16_t CodeBuilder::offsetOf(const std::string& name) const {
    auto it = labels_.find(name);
    if (it == labels_.end()) throw std::logic_error("label never defined: " + name);
    return it->second;
}

std::vector<std::uint8_t> CodeBuilder::code() const {
    std::vector<std::uint8_t> out = bytes_;
    for (const Reference& r : references_) {
        putU16(out, r.at, static_cast<std::uint16_t>(offsetOf(r.name) + r.delta));
    }
    return out;
}

std::vector<std::uint8_t> CodeBuilder::script(const std::string& mainLabel) const {
    return script(ScriptHeader{offset(), offsetOf(mainLabel)});
}

std::vector<std::uint8_t> CodeBuilder::script(const ScriptHeader& header) const {
    std::vector<std::uint8_t> out = headerBytes(header);
    const std::vector<std::uint8_t> body = code();
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

}  // namespace kovrin::test
