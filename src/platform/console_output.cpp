#include "platform/console_output.hpp"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

namespace kovrin::platform {

#ifdef _WIN32

std::unique_ptr<ConsoleOutput> ConsoleOutput::of(std::FILE* file) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return nullptr;
    std::fflush(file);
    return std::unique_ptr<ConsoleOutput>(new ConsoleOutput(handle));
}

void ConsoleOutput::write(const char* text, std::size_t size) {
    pending_.append(text, size);
    // Where the last sequence begins, and whether all of it is there.
    std::size_t whole = pending_.size();
    for (std::size_t back = 1; back <= 3 && back <= pending_.size(); ++back) {
        const auto c = static_cast<unsigned char>(pending_[pending_.size() - back]);
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (length > back) whole = pending_.size() - back;
        break;
    }
    if (whole == 0) return;
    const int n = MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(whole), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(whole), wide.data(), n);
    pending_.erase(0, whole);
    DWORD written = 0;
    WriteConsoleW(static_cast<HANDLE>(handle_), wide.data(), static_cast<DWORD>(wide.size()), &written,
                  nullptr);
}

#else

std::unique_ptr<ConsoleOutput> ConsoleOutput::of(std::FILE*) { return nullptr; }

void ConsoleOutput::write(const char*, std::size_t) {}

#endif

}  // namespace kovrin::platform
