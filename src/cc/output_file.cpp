#include "cc/output_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/file_names.hpp"

namespace kovrin::cc {

namespace {

std::string reason(int error, const char* otherwise) {
    return error != 0 ? std::strerror(error) : otherwise;
}

}  // namespace

std::string writeWhole(const std::string& target, std::span<const std::uint8_t> bytes) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path path = platform::pathFromName(target);
    if (fs::is_symlink(path, ec)) {
        const fs::path resolved = fs::weakly_canonical(path, ec);
        if (!ec) path = resolved;
    }

    // A name beside the target that no file has yet: "x" in "wbx" refuses
    // an existing file, so a clash only means another try.
    std::random_device seed;
    std::FILE* file = nullptr;
    fs::path temporary;
    int error = 0;
    for (int attempt = 0; attempt < 100 && file == nullptr; ++attempt) {
        temporary = path;
        temporary += "." + std::to_string(seed() % 1000000) + ".tmp";
        errno = 0;
        file = platform::createNewFile(temporary, "wb");
        error = errno;
        if (file == nullptr && error == EINVAL && !fs::exists(temporary, ec)) {
            // A C library without "x" (C11's exclusive mode): the check
            // above stands in for it.
            errno = 0;
            file = platform::openPath(temporary, "wb");
            error = errno;
        }
        if (file == nullptr && error != EEXIST) break;
    }
    if (file == nullptr) return reason(error, "cannot create a file beside it");

    errno = 0;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
    error = errno;
    const bool closed = std::fclose(file) == 0;
    if (!closed && error == 0) error = errno;
    if (!written || !closed) {
        fs::remove(temporary, ec);
        return reason(error, "cannot write the file");
    }
    fs::rename(temporary, path, ec);
    if (ec) {
        const std::string message = ec.message();
        fs::remove(temporary, ec);
        return message;
    }
    return {};
}

}  // namespace kovrin::cc
