#include "support/temp_dir.hpp"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace kovrin::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string templ = (fs::temp_directory_path() / "kovrin-test-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

fs::path TempDir::write(const std::string& relative, std::string_view content) const {
    fs::path file = path_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
    return file;
}

void TempDir::makeDirectory(const std::string& relative) const {
    fs::create_directories(path_ / relative);
}

std::map<std::string, std::string> TempDir::contents() const {
    std::map<std::string, std::string> result;
    for (auto it = fs::recursive_directory_iterator(path_); it != fs::recursive_directory_iterator();
         ++it) {
        std::string key = it->path().lexically_relative(path_).generic_string();
        if (it->is_symlink()) {
            result[key] = "-> " + fs::read_symlink(it->path()).string();
        } else if (it->is_directory()) {
            result[key + "/"] = "";
        } else {
            result[key] = readFile(it->path());
        }
    }
    return result;
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace kovrin::test
