// printf-style text building into std::string, with no bound on the length
// of the result. Every writer of output text builds its lines with these.
#pragma once

#include <string>

namespace kovrin {

#if defined(__GNUC__)
#define KOVRIN_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define KOVRIN_PRINTF(fmt, args)
#endif

// `out` becomes the formatted text.
void formatTo(std::string& out, const char* format, ...) KOVRIN_PRINTF(2, 3);

// The formatted text is appended to `out`.
void formatAppend(std::string& out, const char* format, ...) KOVRIN_PRINTF(2, 3);

}  // namespace kovrin
