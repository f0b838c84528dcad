// Scratch directories for tests that run the tools: each test gets a fresh one
// under the system's temporary directory, removed again with everything in
// it when the test ends.
//
// The tools write their source files and listings in text mode: on Windows
// each line feed becomes CR LF. What the tests read back of the tools'
// writing (contents() for a file the tool made or replaced, readOutput) is
// turned back into what the tool wrote, so that one expected text serves
// every platform; a file the test wrote itself and the tool left alone is
// given as it is. A line feed without its CR cannot come from text mode: it
// shows as kBareLineFeed, and the comparison fails.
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

    // Writes `content` to the file at `relative` (in UTF-8; parent directories are
    // made as needed) and returns its full path.
    std::filesystem::path write(const std::string& relative, std::string_view content) const;
    void makeDirectory(const std::string& relative) const;

    // Every entry below the directory, keyed by its relative path with "/"
    // between components: a regular file maps to its bytes (through
    // fromTextMode on Windows unless the test wrote them itself), a
    // directory is keyed with a trailing "/" and maps to "", a symbolic link
    // maps to "-> " and its target.
    std::map<std::string, std::string> contents() const;

private:
    std::filesystem::path path_;
    // What write() put where, by the key contents() uses.
    mutable std::map<std::string, std::string> written_;
};

std::string readFile(const std::filesystem::path& file);

// A file a tool wrote in text mode, as the tool wrote it: readFile, then on
// Windows fromTextMode.
std::string readOutput(const std::filesystem::path& file);

// The text that, written in text mode on Windows, gave `written`: each CR LF
// becomes LF; a LF without a CR before it becomes kBareLineFeed.
std::string fromTextMode(const std::string& written);
inline constexpr const char* kBareLineFeed = "<LF without CR>\n";

// Names in tests are written in UTF-8 (on POSIX: as bytes, whatever they
// are). These turn them into paths and back on every platform; on Windows a
// std::string would mean the ANSI code page instead.
std::filesystem::path utf8Path(std::string_view text);
std::string utf8String(const std::filesystem::path& path);

}  // namespace kovrin::test
