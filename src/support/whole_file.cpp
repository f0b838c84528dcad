#include "support/whole_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/file_names.hpp"

namespace kovrin {

namespace {

template <typename Bytes>
bool readInto(const std::string& path, Bytes& bytes, std::string& error) {
    // A directory is named as such everywhere (Windows would refuse to open
    // it, with "Permission denied").
    std::error_code kindError;
    if (std::filesystem::is_directory(platform::pathFromName(path), kindError)) {
        error = std::strerror(EISDIR);
        return false;
    }
    errno = 0;
    std::FILE* file = platform::openFile(path, "rb");
    if (file == nullptr) {
        error = errno != 0 ? std::strerror(errno) : "cannot open the file";
        return false;
    }
    typename Bytes::value_type chunk[65536];
    bool ok = true;
    while (true) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (got < sizeof chunk) {
            if (std::ferror(file)) {
                error = errno != 0 ? std::strerror(errno) : "cannot read the file";
                ok = false;
            }
            break;
        }
    }
    std::fclose(file);
    return ok;
}

}  // namespace

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    return readInto(path, bytes, error);
}

bool readWholeFile(const std::string& path, std::string& text, std::string& error) {
    return readInto(path, text, error);
}

}  // namespace kovrin
