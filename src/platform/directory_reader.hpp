// DirectoryReader: the entries of one directory, one at a time, each with
// the kind of entry the directory itself reports.
//
// It yields every name the directory holds but "." and "..", in the order
// the system gives them, each in the tools' form of a name
// (platform/file_names.hpp: the bytes on POSIX, UTF-8 on Windows), and
// tells a regular file from anything else without asking the file system
// about each entry where the directory already says what the entry is.
// A symbolic link is reported as such, not followed: what it points to
// may change, so the caller follows it when it needs to know.
//
// Why not std::filesystem::directory_iterator: it makes a path, with its
// allocation and its parse, of every entry, some 1,500 instructions and two
// allocations each; a run started by xargs for 200 names in a directory of
// 20,000 entries spent more on that than on its 200 scripts. Here a name is
// a view of the system's own buffer on POSIX (readdir, with its d_type; an
// lstat only for an entry of a file system that does not report kinds) and
// one conversion into a buffer that is kept on Windows (FindFirstFileExW
// asking for the basic information only and large fetches, whose
// attributes say what each entry is).
//
// Only the tools' shells use this (see platform/file_names.hpp).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace kovrin::platform {

enum class EntryKind : std::uint8_t {
    Regular,  // a regular file
    Other,    // a directory, a device, anything that is not a regular file
    Link,     // a symbolic link (or another entry that stands for a file elsewhere)
};

class DirectoryReader {
public:
    // Opens `directory`. One that cannot be read yields no entries.
    explicit DirectoryReader(const std::filesystem::path& directory);
    ~DirectoryReader();
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;

    // The next entry: true with `name` and `kind` set, or false at the end
    // (or at an error of the directory). `name` stays valid until the next
    // call or the reader's end.
    bool next(std::string_view& name, EntryKind& kind);

private:
    struct State;  // the system's handle and what it found, per platform
    std::unique_ptr<State> state_;  // null when the directory could not be opened
};

}  // namespace kovrin::platform
