#include "script/progress.hpp"

#include <algorithm>
#include <charconv>
#include <streambuf>

namespace kovrin {

void Progress::start(std::uint16_t total) {
    total_ = total;
    shown_ = -1;
    update(0);
}

std::uint32_t Progress::reached(std::uint16_t position) {
    std::int32_t percent = 100;  // an empty code area counts as read
    if (total_ != 0) {
        percent = static_cast<std::int32_t>(static_cast<std::uint32_t>(position) * 100u /
                                            static_cast<std::uint32_t>(total_));
    }
    if (percent > shown_) {
        shown_ = percent;
        if (console_ != nullptr) {
            // Made whole and handed to the console's buffer in one step: it
            // is written up to a hundred times for every script, and it
            // needs none of the stream's formatting. Where offsets wrap the
            // figure passes 100, up to seven digits.
            char text[16] = {'\r'};
            char* end = std::to_chars(text + 1, text + sizeof text, percent).ptr;
            *end++ = '%';
            *end++ = '\r';
            if (std::streambuf* buffer = console_->rdbuf()) buffer->sputn(text, end - text);
        }
    }
    if (total_ == 0) return 0x10000u;
    // position * 100 / total > shown  <=>  position * 100 >= (shown + 1) * total
    const std::uint64_t need = static_cast<std::uint64_t>(shown_ + 1) * total_;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>((need + 99) / 100, 0x10000u));
}

}  // namespace kovrin
