#include "platform/path_look.hpp"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace kovrin::platform {

#ifdef _WIN32

PathLook lookAt(const std::filesystem::path&) { return PathLook{}; }

PathLook lookAtName(const std::string&) { return PathLook{}; }

FileIdentity identityOf(std::FILE*) { return FileIdentity{}; }

#else

namespace {

PathLook lookAtPath(const char* path) {
    PathLook look;
    struct stat info {};
    if (::lstat(path, &info) != 0) {
        // A name that is missing, or whose directory is: the file made
        // there fails as it would after any other look.
        if (errno == ENOENT) look.kind = PathLook::Kind::Absent;
        return look;
    }
    look.identity = FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), true};
    if (S_ISREG(info.st_mode)) {
        look.kind = PathLook::Kind::Regular;
        // geteuid is a system call of its own: asked once per process.
        static const uid_t user = ::geteuid();
        look.ownerWrites = info.st_uid == user && (info.st_mode & S_IWUSR) != 0;
    } else if (S_ISLNK(info.st_mode)) {
        look.kind = PathLook::Kind::Link;
    } else if (S_ISDIR(info.st_mode)) {
        look.kind = PathLook::Kind::Directory;
    } else {
        look.kind = PathLook::Kind::Other;
    }
    return look;
}

}  // namespace

PathLook lookAt(const std::filesystem::path& path) { return lookAtPath(path.c_str()); }

PathLook lookAtName(const std::string& name) { return lookAtPath(name.c_str()); }

FileIdentity identityOf(std::FILE* file) {
    struct stat info {};
    if (::fstat(::fileno(file), &info) != 0) return FileIdentity{};
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), true};
}

#endif

}  // namespace kovrin::platform
