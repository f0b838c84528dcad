#include "driver/console_buffer.hpp"

#include <cstring>

namespace kovrin {

ConsoleBuffer::ConsoleBuffer(std::FILE* file) : file_(file), console_(platform::ConsoleOutput::of(file)) {
    setp(buffer_, buffer_ + sizeof buffer_);
}

ConsoleBuffer::~ConsoleBuffer() { sync(); }

void ConsoleBuffer::drain() {
    const auto n = static_cast<std::size_t>(pptr() - pbase());
    if (n != 0) put(buffer_, n);
    setp(buffer_, buffer_ + sizeof buffer_);
}

void ConsoleBuffer::put(const char* text, std::size_t size) {
    if (console_) {
        console_->write(text, size);
    } else {
        std::fwrite(text, 1, size, file_);
    }
}

ConsoleBuffer::int_type ConsoleBuffer::overflow(int_type c) {
    drain();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize ConsoleBuffer::xsputn(const char* text, std::streamsize n) {
    if (n > epptr() - pptr()) {
        drain();
        if (n > epptr() - pptr()) {
            put(text, static_cast<std::size_t>(n));
            return n;
        }
    }
    std::memcpy(pptr(), text, static_cast<std::size_t>(n));
    pbump(static_cast<int>(n));
    return n;
}

int ConsoleBuffer::sync() {
    drain();
    std::fflush(file_);
    return 0;
}

}  // namespace kovrin
