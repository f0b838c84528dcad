#include "script/progress.hpp"

#include <algorithm>
#include <charconv>
#include <streambuf>

namespace kovrin {

void Progress::start(std::uint16_t total) {
    total_ = total;
    // A division's latency for every figure, some forty a script, was most
    // of what working the figure out cost. With r = 2^40 / total + 1,
    // x * r / 2^40 exceeds x / total by less than x / 2^40 < 2^-17 for
    // every x = position * 100 < 2^23, while x / total falls short of the
    // next whole number by at least 1 / total > 2^-17 (total < 2^16): the
    // whole part is the same.
    reciprocal_ = total != 0 ? (std::uint64_t{1} << 40) / total + 1 : 0;
    shown_ = -1;
    update(0);
}

std::uint32_t Progress::reached(std::uint16_t position) {
    std::int32_t percent = 100;  // an empty code area counts as read
    if (total_ != 0) {
        percent = static_cast<std::int32_t>((std::uint64_t{position} * 100u * reciprocal_) >> 40);
    }
    if (percent > shown_) {
        shown_ = percent;
        if (console_ != nullptr) {
            // Handed to the console's buffer a character at a time, through
            // its inline put: a figure is written some forty times for every
            // script and needs none of the stream's formatting, and the
            // buffer's own call for a few bytes (a virtual call and a copy)
            // cost more than making the figure. Where offsets wrap the
            // figure passes 100, up to seven digits.
            if (std::streambuf* buffer = console_->rdbuf()) {
                buffer->sputc('\r');
                if (percent < 100) {
                    if (percent >= 10) buffer->sputc(static_cast<char>('0' + percent / 10));
                    buffer->sputc(static_cast<char>('0' + percent % 10));
                } else {
                    char digits[8];
                    const char* end = std::to_chars(digits, digits + sizeof digits, percent).ptr;
                    for (const char* digit = digits; digit != end; ++digit) buffer->sputc(*digit);
                }
                buffer->sputc('%');
                buffer->sputc('\r');
            }
        }
    }
    if (total_ == 0) return 0x10000u;
    // position * 100 / total > shown  <=>  position * 100 >= (shown + 1) * total
    const std::uint64_t need = static_cast<std::uint64_t>(shown_ + 1) * total_;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>((need + 99) / 100, 0x10000u));
}

}  // namespace kovrin
