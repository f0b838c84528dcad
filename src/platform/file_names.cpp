#include "platform/file_names.hpp"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#endif

namespace kovrin::platform {

#ifdef _WIN32

namespace {

std::wstring wideFromUtf8(std::string_view text) {
    if (text.empty()) return std::wstring();
    const int size = static_cast<int>(text.size());
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), n);
    return wide;
}

std::string utf8FromWide(std::wstring_view wide) {
    if (wide.empty()) return std::string();
    const int size = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), n, nullptr, nullptr);
    return text;
}

}  // namespace

std::filesystem::path pathFromName(std::string_view name) {
    return std::filesystem::path(wideFromUtf8(name));
}

std::string nameFromPath(const std::filesystem::path& path) { return utf8FromWide(path.native()); }

std::FILE* openFile(std::string_view name, const char* mode) { return openPath(pathFromName(name), mode); }

std::FILE* openPath(const std::filesystem::path& path, const char* mode) {
    return _wfopen(path.c_str(), wideFromUtf8(mode).c_str());
}

bool mayAppendTo(const std::filesystem::path& path) {
    std::FILE* file = openPath(path, "a");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

std::FILE* createNewFile(const std::filesystem::path& path, const char* mode) {
    const bool binary = std::string_view(mode).find('b') != std::string_view::npos;
    const int fd = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | (binary ? _O_BINARY : _O_TEXT),
                          _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* file = _fdopen(fd, mode);
    if (file == nullptr) _close(fd);
    return file;
}

#else

std::filesystem::path pathFromName(std::string_view name) { return std::filesystem::path(name); }

std::string nameFromPath(const std::filesystem::path& path) { return path.native(); }

std::FILE* openFile(std::string_view name, const char* mode) {
    return std::fopen(std::string(name).c_str(), mode);
}

std::FILE* openPath(const std::filesystem::path& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

bool mayAppendTo(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

std::FILE* createNewFile(const std::filesystem::path& path, const char* mode) {
    return std::fopen(path.c_str(), (std::string(mode) + "x").c_str());
}

#endif

}  // namespace kovrin::platform
