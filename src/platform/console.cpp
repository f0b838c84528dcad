#include "platform/console.hpp"

#ifdef _WIN32
#include <windows.h>
#endif

namespace kovrin::platform {

#ifdef _WIN32

Utf8Console::Utf8Console() {
    // GetConsoleOutputCP answers 0 when the process has no console at all.
    const UINT output = GetConsoleOutputCP();
    if (output != 0 && output != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) outputPage_ = output;
}

Utf8Console::~Utf8Console() {
    if (outputPage_ != 0) SetConsoleOutputCP(outputPage_);
}

#else

Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;

#endif

}  // namespace kovrin::platform
