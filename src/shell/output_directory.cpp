#include "shell/output_directory.hpp"

#include <filesystem>

#include "platform/file_names.hpp"

namespace kovrin {

std::string pathInDirectory(const std::string& directory, const std::string& name) {
#ifdef _WIN32
    constexpr const char* kEnds = "\\/:";
    constexpr char kSeparator = '\\';
#else
    constexpr const char* kEnds = "/";
    constexpr char kSeparator = '/';
#endif
    std::string path = directory;
    if (!path.empty() && std::string_view(kEnds).find(path.back()) == std::string_view::npos) {
        path += kSeparator;
    }
    return path + name;
}

std::error_code checkOutputDirectory(const std::string& directory) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(platform::pathFromName(directory), error);
    if (error) return error;
    if (!fs::exists(status)) return std::make_error_code(std::errc::no_such_file_or_directory);
    if (!fs::is_directory(status)) return std::make_error_code(std::errc::not_a_directory);
    return {};
}

}  // namespace kovrin
