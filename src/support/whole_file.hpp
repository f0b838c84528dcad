// readWholeFile: the bytes of a file, for the tools' shells (the core is
// handed bytes and never opens a file itself).
//
// One read loop for every tool that takes whole files, so that they say the
// same thing about a file they cannot read: the system's reason, as
// strerror gives it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kovrin {

// The whole file appended to `bytes`, or false with `error` saying why it
// could not be opened or read.
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);
// The same for a text, appended to `text` as the bytes it is.
bool readWholeFile(const std::string& path, std::string& text, std::string& error);

}  // namespace kovrin
