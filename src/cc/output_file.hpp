// Writing a file whole or not at all.
//
// The bytes go to a new file beside the target (same directory, a name that
// no file has: "<target>.<n>.tmp", created exclusively), which is flushed,
// closed and then renamed over the target. Whatever fails on the way (the
// file cannot be created, a write or the close reports an error, the rename
// is refused) removes the temporary file and leaves the target as it was.
// A target that is a symbolic link keeps the link: the file it points to is
// replaced.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kovrin::cc {

// Empty on success, else the reason (the system's text for the error).
std::string writeWhole(const std::string& target, std::span<const std::uint8_t> bytes);

}  // namespace kovrin::cc
