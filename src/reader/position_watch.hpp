// PositionWatch: told by the reader when reading reaches a code position.
//
// The reader asks before every opcode it reads whether the position it
// stands at is due to be told; what is done with it (a progress figure on
// the console) is the watcher's. The reader keeps the next position due,
// so that the question costs one comparison while nothing is due.
#pragma once

#include <cstdint>

namespace kovrin {

class PositionWatch {
public:
    // Reading stands at `position`; returns the lowest position at which the
    // watcher wants to be told again (0x10000: never).
    virtual std::uint32_t reached(std::uint16_t position) = 0;

protected:
    ~PositionWatch() = default;
};

}  // namespace kovrin
