#include "shell/file_checks.hpp"

#include <filesystem>
#include <system_error>

#include "platform/file_names.hpp"

namespace kovrin {

namespace fs = std::filesystem;

bool fileExists(const std::string& path) {
    std::error_code ec;
    const fs::path at = platform::pathFromName(path);
    if (!fs::exists(fs::symlink_status(at, ec))) return false;
    return !fs::is_directory(fs::status(at, ec));
}

bool isSameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    // Windows has no inode numbers: there the library compares the volume's
    // serial number and the file index that GetFileInformationByHandle gives.
    bool same = fs::equivalent(platform::pathFromName(a), platform::pathFromName(b), ec);
    return !ec && same;
}

}  // namespace kovrin
