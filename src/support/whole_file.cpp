#include "support/whole_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/file_names.hpp"

namespace kovrin {

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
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
    std::uint8_t chunk[65536];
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

}  // namespace kovrin
