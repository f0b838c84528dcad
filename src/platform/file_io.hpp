// FileHandle: a file opened by name for the tools' whole-file reads and
// writes, with the few calls they make on it.
//
// On POSIX it is a plain descriptor (open, read, write, close); on Windows
// a C stream opened by its wide name (platform/file_names.hpp), unbuffered,
// in text mode where a text is written so that line ends become CR LF.
//
// Why not C streams everywhere: the tools read a file whole into a buffer
// of their own and gather what they write in buffers of their own, so
// stdio's buffering is never used, yet fopen and fclose allocate a FILE,
// parse its mode and lock it for every call. A batch of small scripts opens
// two files per script, and those calls cost some 2,500 instructions a
// script on top of the system calls themselves.
//
// Every failure leaves errno telling why.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <system_error>

#include "platform/path_look.hpp"

namespace kovrin::platform {

class FileHandle {
public:
    FileHandle() = default;
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    // Closes the file, if still open, without a word.
    ~FileHandle();

    bool isOpen() const;

    // Up to `size` bytes read into `data`: how many (0 at the end of the
    // file), or -1 when the read failed.
    long long read(char* data, std::size_t size);
    // All `size` bytes written, or false.
    bool writeAll(const char* data, std::size_t size);
    // The file's identity (an fstat of the descriptor; unknown on Windows).
    FileIdentity identity() const;
    // Closes the file: false when closing reported an error.
    bool close();

    // The file `name` names, open for reading its bytes.
    static FileHandle openForReading(const std::string& name);
    // The file `name` names, open for writing from its start: created when
    // missing, emptied when there (devices and pipes are written in place
    // so).
    static FileHandle openForWriting(const std::string& name, bool text);
    // A new file named `name`, open for writing; fails with EEXIST, and
    // takes nothing over, when anything has that name already.
    static FileHandle createNew(const std::string& name, bool text);

private:
#ifdef _WIN32
    explicit FileHandle(std::FILE* file) : file_(file) {}
    std::FILE* file_ = nullptr;
#else
    explicit FileHandle(int fd) : fd_(fd) {}
    int fd_ = -1;
#endif
};

// The file `from` names, renamed to `to` (replacing what `to` names).
std::error_code renameFile(const std::string& from, const std::string& to);
// The file `name` names, removed; a failure is not reported.
void removeFile(const std::string& name);

}  // namespace kovrin::platform
