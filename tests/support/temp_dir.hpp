// Scratch directories for tests that run the tools: each test gets a fresh one
// under the system's temporary directory, removed again with everything in
// it when the test ends.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace kovrin::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes `content` to the file at `relative` (parent directories are
    // made as needed) and returns its full path.
    std::filesystem::path write(const std::string& relative, std::string_view content) const;
    void makeDirectory(const std::string& relative) const;

    // Every entry below the directory, keyed by its relative path with "/"
    // between components: a regular file maps to its bytes, a directory is
    // keyed with a trailing "/" and maps to "", a symbolic link maps to
    // "-> " and its target.
    std::map<std::string, std::string> contents() const;

private:
    std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& file);

}  // namespace kovrin::test
