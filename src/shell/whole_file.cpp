#include "shell/whole_file.hpp"

#include <cerrno>
#include <filesystem>
#include <type_traits>

#include "platform/file_io.hpp"
#include "platform/file_names.hpp"

namespace kovrin {

namespace {

std::error_code systemError() { return {errno != 0 ? errno : EIO, std::generic_category()}; }

template <typename Bytes>
bool readInto(const std::string& path, Bytes& bytes, std::error_code& error, platform::FileIdentity* identity) {
    bytes.clear();
    if (identity != nullptr) *identity = platform::FileIdentity{};
    errno = 0;
    platform::FileHandle file = platform::FileHandle::openForReading(path);
    if (!file.isOpen()) {
        error = systemError();
        std::error_code kindError;
        if (std::filesystem::is_directory(platform::pathFromName(path), kindError))
            error = std::make_error_code(std::errc::is_a_directory);
        return false;
    }
    if (identity != nullptr) *identity = file.identity();
    // Read in large chunks until the file has no more to give.
    char chunk[1 << 16];
    for (;;) {
        errno = 0;
        const long long got = file.read(chunk, sizeof chunk);
        if (got < 0) {
            error = systemError();
            return false;
        }
        if (got == 0) return true;
        const auto n = static_cast<std::size_t>(got);
        if constexpr (std::is_same_v<Bytes, std::string>) {
            bytes.append(chunk, n);
        } else {
            bytes.insert(bytes.end(), reinterpret_cast<const std::uint8_t*>(chunk),
                         reinterpret_cast<const std::uint8_t*>(chunk) + n);
        }
    }
}

}  // namespace

bool readWholeFile(const std::string& path, std::string& bytes, std::error_code& error,
                   platform::FileIdentity* identity) {
    return readInto(path, bytes, error, identity);
}

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::error_code& error) {
    return readInto(path, bytes, error, nullptr);
}

}  // namespace kovrin
