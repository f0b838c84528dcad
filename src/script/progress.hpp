// Progress: the percentage of a script's code area read so far, on the
// console.
//
// "\r<percent>%\r" is written whenever the whole-number percentage grows:
// 0 first, then only growing figures, about a hundred writes for a script
// however many opcodes it holds. The carriage returns let the next figure or
// message overwrite it. Because the record walk can end inside a record
// that runs past the code area, the figure can pass 100; an empty code area
// counts as read whole.
//
// The reader tells it the position before every opcode (position_watch.hpp);
// the record walk starts it for each script and tells it where the walk
// ended.
#pragma once

#include <cstdint>
#include <ostream>

#include "reader/position_watch.hpp"

namespace kovrin {

class Progress final : public PositionWatch {
public:
    // `console` receives the figures; nullptr shows none.
    explicit Progress(std::ostream* console) : console_(console) {}

    // A new script of `total` bytes of code: shows 0.
    void start(std::uint16_t total);
    // Shows the figure for `position` when it is larger than the last shown.
    void update(std::uint16_t position) { reached(position); }

    std::uint32_t reached(std::uint16_t position) override;

private:
    std::ostream* console_;
    // position * 100 * reciprocal_ >> 40 is position * 100 / total_,
    // without a division (see start()).
    std::uint64_t reciprocal_ = 0;
    std::uint16_t total_ = 0;
    std::int32_t shown_ = -1;
};

}  // namespace kovrin
