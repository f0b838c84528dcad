// ConsoleBuffer: the buffer between the tool's console stream and standard
// error.
//
// The progress figure alone is written some thirty times for every script,
// each a few bytes. Through std::cerr every such write went on to C's
// stdio, one call and one lock of the stream each: a tenth of the work of a
// batch of small scripts. This buffer gathers the writes in 4 KB and hands
// them on in one fwrite. What is buffered goes out when the buffer is full,
// when the stream is flushed (the prompt flushes before it waits for an
// answer, the run at its end) and when the buffer is destroyed. A failed
// write is not reported: there is nowhere left to report it. A Windows
// console is written through platform/console_output.hpp instead of stdio.
#pragma once

#include <cstdio>
#include <memory>
#include <streambuf>

#include "platform/console_output.hpp"

namespace kovrin {

class ConsoleBuffer : public std::streambuf {
public:
    // `file` must outlive the buffer.
    explicit ConsoleBuffer(std::FILE* file);
    ~ConsoleBuffer() override;
    ConsoleBuffer(const ConsoleBuffer&) = delete;
    ConsoleBuffer& operator=(const ConsoleBuffer&) = delete;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize n) override;
    int sync() override;

private:
    void drain();
    void put(const char* text, std::size_t size);

    std::FILE* file_;
    std::unique_ptr<platform::ConsoleOutput> console_;  // where file_ is a console
    char buffer_[4096];
};

}  // namespace kovrin
