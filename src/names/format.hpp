// printf-style text building into std::string, with no bound on the length
// of the result. Every writer of output text builds its lines with these.
#pragma once

#include <cstdio>
#include <string>

namespace kovrin {

// MinGW's C++ library formats through its own printf, which knows the
// standard conversions such as %zu; __MINGW_PRINTF_FORMAT names that
// flavour for the compiler's checks (plain printf would mean Microsoft's).
#if defined(__MINGW_PRINTF_FORMAT)
#define KOVRIN_PRINTF(fmt, args) __attribute__((format(__MINGW_PRINTF_FORMAT, fmt, args)))
#elif defined(__GNUC__)
#define KOVRIN_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define KOVRIN_PRINTF(fmt, args)
#endif

// `out` becomes the formatted text.
void formatTo(std::string& out, const char* format, ...) KOVRIN_PRINTF(2, 3);

// The formatted text is appended to `out`.
void formatAppend(std::string& out, const char* format, ...) KOVRIN_PRINTF(2, 3);

}  // namespace kovrin
