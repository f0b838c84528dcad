#include "platform/file_io.hpp"

#include <cerrno>
#include <filesystem>
#include <utility>

#include "platform/file_names.hpp"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kovrin::platform {

#ifdef _WIN32

FileHandle::FileHandle(FileHandle&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        close();
        file_ = std::exchange(other.file_, nullptr);
    }
    return *this;
}

FileHandle::~FileHandle() { close(); }

bool FileHandle::isOpen() const { return file_ != nullptr; }

long long FileHandle::read(char* data, std::size_t size) {
    const std::size_t got = std::fread(data, 1, size, file_);
    if (got == 0 && std::ferror(file_) != 0) return -1;
    return static_cast<long long>(got);
}

bool FileHandle::writeAll(const char* data, std::size_t size) { return std::fwrite(data, 1, size, file_) == size; }

FileIdentity FileHandle::identity() const { return identityOf(file_); }

bool FileHandle::close() {
    if (file_ == nullptr) return true;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return closed;
}

namespace {

std::FILE* unbuffered(std::FILE* file) {
    if (file != nullptr) std::setvbuf(file, nullptr, _IONBF, 0);
    return file;
}

}  // namespace

FileHandle FileHandle::openForReading(const std::string& name) { return FileHandle(unbuffered(openFile(name, "rb"))); }

FileHandle FileHandle::openForWriting(const std::string& name, bool text) {
    return FileHandle(unbuffered(openFile(name, text ? "w" : "wb")));
}

FileHandle FileHandle::createNew(const std::string& name, bool text) {
    return FileHandle(unbuffered(createNewFile(pathFromName(name), text ? "w" : "wb")));
}

std::error_code renameFile(const std::string& from, const std::string& to) {
    std::error_code error;
    std::filesystem::rename(pathFromName(from), pathFromName(to), error);
    return error;
}

void removeFile(const std::string& name) {
    std::error_code ignored;
    std::filesystem::remove(pathFromName(name), ignored);
}

#else

FileHandle::FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileHandle::~FileHandle() { close(); }

bool FileHandle::isOpen() const { return fd_ >= 0; }

long long FileHandle::read(char* data, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd_, data, size);
        if (got >= 0 || errno != EINTR) return got;
    }
}

bool FileHandle::writeAll(const char* data, std::size_t size) {
    while (size != 0) {
        const ssize_t put = ::write(fd_, data, size);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

FileIdentity FileHandle::identity() const {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return FileIdentity{};
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), true};
}

bool FileHandle::close() {
    if (fd_ < 0) return true;
    // The descriptor is gone after close whatever it says, EINTR included.
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    return closed;
}

FileHandle FileHandle::openForReading(const std::string& name) {
    return FileHandle(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
}

FileHandle FileHandle::openForWriting(const std::string& name, bool) {
    return FileHandle(::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
}

FileHandle FileHandle::createNew(const std::string& name, bool) {
    return FileHandle(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, 0666));
}

std::error_code renameFile(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) == 0) return {};
    return {errno, std::generic_category()};
}

void removeFile(const std::string& name) { ::unlink(name.c_str()); }

#endif

}  // namespace kovrin::platform
