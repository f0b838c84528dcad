#include "platform/console_input.hpp"

#ifdef _WIN32
#include <windows.h>

#include <filesystem>
#include <iterator>
#include <streambuf>
#include <string>

#include "platform/file_names.hpp"
#endif

namespace kovrin::platform {

#ifdef _WIN32

namespace {

class ConsoleBuffer : public std::streambuf {
public:
    explicit ConsoleBuffer(HANDLE console) : console_(console) {}

protected:
    int_type underflow() override {
        if (ended_) return traits_type::eof();
        // One read gives at most one line: the console hands over what was
        // typed when Enter is pressed.
        wchar_t wide[1024];
        DWORD got = 0;
        if (!ReadConsoleW(console_, wide, static_cast<DWORD>(std::size(wide)), &got, nullptr) ||
            got == 0 || wide[0] == L'\x1A') {
            ended_ = true;
            return traits_type::eof();
        }
        std::wstring line(wide, got);
        for (std::size_t at = line.find(L"\r\n"); at != std::wstring::npos; at = line.find(L"\r\n", at))
            line.erase(at, 1);
        text_ = nameFromPath(std::filesystem::path(line));
        setg(text_.data(), text_.data(), text_.data() + text_.size());
        return text_.empty() ? underflow() : traits_type::to_int_type(text_.front());
    }

private:
    HANDLE console_;
    std::string text_;
    bool ended_ = false;
};

class ConsoleStream : public std::istream {
public:
    explicit ConsoleStream(HANDLE console) : std::istream(nullptr), buffer_(console) { rdbuf(&buffer_); }

private:
    ConsoleBuffer buffer_;
};

}  // namespace

std::unique_ptr<std::istream> consoleInput() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (input == INVALID_HANDLE_VALUE || input == nullptr || !GetConsoleMode(input, &mode)) return nullptr;
    return std::make_unique<ConsoleStream>(input);
}

#else

std::unique_ptr<std::istream> consoleInput() { return nullptr; }

#endif

}  // namespace kovrin::platform
