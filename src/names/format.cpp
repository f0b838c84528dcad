#include "names/format.hpp"

#include <cstdarg>
#include <cstdio>

namespace kovrin {
namespace {

// Almost every text the decoder formats is one short line, so the first
// pass goes to a buffer on the stack and the result is copied from there.
// Only a longer text costs a heap buffer: the first pass has measured it, and
// a second pass fills a buffer of exactly that size. The arguments may point
// into `out` itself (formatTo(s, "( %s )", s.c_str())), so `out` is changed
// only after the formatting is complete.
void formatInto(std::string& out, bool append, const char* format, va_list args) {
    char local[1024];
    va_list measure;
    va_copy(measure, args);
    const int n = std::vsnprintf(local, sizeof local, format, measure);
    va_end(measure);
    if (n < 0) {  // an encoding error: nothing sensible was formatted
        if (!append) out.clear();
        return;
    }
    const auto length = static_cast<std::size_t>(n);
    if (length < sizeof local) {
        if (append)
            out.append(local, length);
        else
            out.assign(local, length);
        return;
    }
    std::string whole(length, '\0');
    std::vsnprintf(whole.data(), length + 1, format, args);
    if (append)
        out.append(whole);
    else
        out = std::move(whole);
}

}  // namespace

void formatTo(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    formatInto(out, false, format, args);
    va_end(args);
}

void formatAppend(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    formatInto(out, true, format, args);
    va_end(args);
}

}  // namespace kovrin
