// The frame of a function: how compiled code addresses its locals and
// parameters.
//
// A local is addressed by the size of the local storage up to and
// including it: every int local takes 5 bytes, every str local of declared
// size L takes L + 3. The size just after a declaration is the local's key;
// a reference carries the negated key. The first int local of a function is
// therefore referenced as -5, and a str local of size 80 declared after it
// as -88. A reference with an operand of zero or more names the parameter
// at that position (0 is the first parameter). Sizes and keys are 16-bit
// numbers and wrap as such.
//
// The decoder and the listing both follow the frame through this, so that
// they agree on every name.
#pragma once

#include <cstdint>

#include "format/opcodes.hpp"

namespace kovrin {

class LocalFrame {
public:
    // Declares the local of `declaration` (LocalInt or LocalStr, the latter
    // with its declared size) and returns its key.
    std::uint16_t declare(Opcode declaration, unsigned declaredSize) {
        const int bytes = declaration == op::LocalInt ? 5 : static_cast<int>(declaredSize) + 3;
        size_ = static_cast<std::int16_t>(size_ + bytes);
        return static_cast<std::uint16_t>(size_);
    }
    void clear() { size_ = 0; }

private:
    std::int16_t size_ = 0;
};

// What the operand of a local reference (LocalStrRef, LocalIntRef) names.
struct FrameReference {
    bool local;               // a local, by key; else a parameter, by position
    std::uint16_t localKey;   // the negated operand, in 16-bit arithmetic
    std::uint16_t parameter;  // the position, from 0
};

constexpr FrameReference frameReference(std::int16_t operand) {
    if (operand < 0) {
        return {true, static_cast<std::uint16_t>(-static_cast<int>(operand)), 0};
    }
    return {false, 0, static_cast<std::uint16_t>(operand)};
}

}  // namespace kovrin
