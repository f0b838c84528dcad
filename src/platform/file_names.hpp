// File names between the tools' text and the operating system.
//
// The tools carry every path as a std::string: what the user typed, what a
// directory listing found, what the console and a source file's header
// comment show. On POSIX those are the bytes the system holds, whatever
// their encoding, and pass through untouched. On Windows names are Unicode
// (UTF-16) while the narrow C and C++ file functions take the ANSI code
// page, in which most names beyond ASCII cannot be written at all: there the
// tools hold names in UTF-8 and every file is opened through a
// std::filesystem::path made from it, which the library opens by its wide
// name.
//
// Why not simply std::string paths and an application manifest that makes
// UTF-8 the process's ANSI code page: that needs Windows 10 1903 or later
// and is not honoured by Wine, so a name like café.slc would still fail on
// older systems and in the tests. Conversion costs one pass over a short name
// per file opened or listed.
//
// Only the tools' shells (the drivers and the mains) use this; the core
// never sees a file name other than as text to show.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace kovrin::platform {

// The path that `name` (UTF-8 on Windows, bytes elsewhere) names. On Windows
// a byte sequence that is not UTF-8 becomes U+FFFD, so the path names no
// existing file rather than another one.
std::filesystem::path pathFromName(std::string_view name);

// The name of `path` in the same form (UTF-8 on Windows, bytes elsewhere).
std::string nameFromPath(const std::filesystem::path& path);

// std::fopen of the file `name` (openFile) or `path` (openPath) names
// (_wfopen on Windows); errno tells why it failed.
std::FILE* openFile(std::string_view name, const char* mode);
std::FILE* openPath(const std::filesystem::path& path, const char* mode);

// Whether the user may write the existing file at `path`: it is opened to
// append, which changes nothing in it, and closed at once (as fopen's "a"
// would open it, without the C stream and its seek to the end); false with
// errno telling why not.
bool mayAppendTo(const std::filesystem::path& path);

// A new file at `path`, open for writing ("w": in text mode, "wb": as
// bytes); fails with EEXIST, and takes nothing over, when anything has that
// name already. (fopen's "wx" does so with a C library of C11; Windows'
// msvcrt.dll ignores the x.)
std::FILE* createNewFile(const std::filesystem::path& path, const char* mode);

}  // namespace kovrin::platform
