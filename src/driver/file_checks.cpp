#include "driver/file_checks.hpp"

#include <filesystem>
#include <system_error>

namespace kovrin {

namespace fs = std::filesystem;

bool fileExists(const std::string& path) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) return false;
    return !fs::is_directory(fs::status(path, ec));
}

bool isSameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    bool same = fs::equivalent(a, b, ec);
    return !ec && same;
}

}  // namespace kovrin
