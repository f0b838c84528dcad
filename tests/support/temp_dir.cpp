#include "support/temp_dir.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <stdlib.h>
#endif

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace kovrin::test {

namespace fs = std::filesystem;

#ifdef _WIN32
// Windows has no mkdtemp: names made of the process id, the clock and a
// count are tried until one can be created (creation fails on an existing
// directory, so two tests never share one).
TempDir::TempDir() {
    const fs::path base = fs::temp_directory_path();
    static unsigned count = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const unsigned long long tick = GetTickCount64();
        const std::string name = "kovrin-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                                 std::to_string(tick % 100000) + "-" + std::to_string(++count);
        if (fs::create_directory(base / name)) {
            path_ = base / name;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary directory");
}
#else
TempDir::TempDir() {
    std::string templ = (fs::temp_directory_path() / "kovrin-test-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}
#endif

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

fs::path TempDir::write(const std::string& relative, std::string_view content) const {
    fs::path file = path_ / utf8Path(relative);
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
    const std::u8string key = file.lexically_relative(path_).generic_u8string();
    written_[std::string(key.begin(), key.end())] = std::string(content);
    return file;
}

void TempDir::makeDirectory(const std::string& relative) const {
    fs::create_directories(path_ / utf8Path(relative));
}

std::map<std::string, std::string> TempDir::contents() const {
    std::map<std::string, std::string> result;
    for (auto it = fs::recursive_directory_iterator(path_); it != fs::recursive_directory_iterator();
         ++it) {
        const std::u8string relative = it->path().lexically_relative(path_).generic_u8string();
        std::string key(relative.begin(), relative.end());
        if (it->is_symlink()) {
            result[key] = "-> " + utf8String(fs::read_symlink(it->path()));
        } else if (it->is_directory()) {
            result[key + "/"] = "";
        } else {
            std::string bytes = readFile(it->path());
#ifdef _WIN32
            const auto mine = written_.find(key);
            if (mine == written_.end() || mine->second != bytes) bytes = fromTextMode(bytes);
#endif
            result[key] = std::move(bytes);
        }
    }
    return result;
}

std::string readOutput(const fs::path& file) {
#ifdef _WIN32
    return fromTextMode(readFile(file));
#else
    return readFile(file);
#endif
}

std::string fromTextMode(const std::string& written) {
    std::string text;
    text.reserve(written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] == '\r' && i + 1 < written.size() && written[i + 1] == '\n') continue;
        if (written[i] == '\n' && (i == 0 || written[i - 1] != '\r')) {
            text += kBareLineFeed;
            continue;
        }
        text += written[i];
    }
    return text;
}

fs::path utf8Path(std::string_view text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

std::string utf8String(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace kovrin::test
