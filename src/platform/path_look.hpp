// PathLook: what one look at a path tells about the file there, and the
// identity of a file already open.
//
// Deciding how to write an output asks several questions about its path:
// does anything exist there, is it a link, a directory or a device, is it
// the input itself, may the user write it. Asked one by one through
// std::filesystem each is a lookup of its own (a stat, two lstats and an
// open to probe, per output); in a batch of small scripts those lookups cost
// as much as writing the file. One lstat answers all of them for the common
// cases, nothing there or a regular file, and the input's identity is read
// from the descriptor it is read through, not looked up again by name.
//
// Where the look cannot be sure, it says so (Kind::Unknown, or a regular
// file that the user does not own with its owner's write bit set): the
// caller then asks the old questions, which follow links and probe the
// permissions as the system itself decides them (groups, access lists,
// root). On Windows every look is Unknown and every identity unknown.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace kovrin::platform {

// A file's identity (device and inode number), when known.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool known = false;

    bool sameAs(const FileIdentity& other) const {
        return known && other.known && device == other.device && inode == other.inode;
    }
};

struct PathLook {
    enum class Kind : std::uint8_t {
        Unknown,    // not looked at, or the look failed for another reason
        Absent,     // nothing has the name (or a directory on the way is missing)
        Regular,
        Link,       // a symbolic link, not followed
        Directory,
        Other,      // a device, a pipe, a socket
    };
    Kind kind = Kind::Unknown;
    FileIdentity identity;    // of what is there, for every kind but Unknown and Absent
    bool ownerWrites = false;  // a regular file that the user owns, with its owner's write bit
};

// One lstat of `path`.
PathLook lookAt(const std::filesystem::path& path);
// The same for the file `name` names (platform/file_names.hpp), without a
// std::filesystem::path made of it (which takes the name apart first).
PathLook lookAtName(const std::string& name);

// The identity of the file `file` is open on (an fstat of its descriptor).
FileIdentity identityOf(std::FILE* file);

}  // namespace kovrin::platform
