// ConsoleInput: what the user types at a Windows console, in UTF-8.
//
// The overwrite prompt reads its answers, a new file name among them, from
// standard input. When that is a file or a pipe the bytes are read as they
// are. When it is a Windows console, the C library would read it in the
// console's code page, and a name such as "café" typed there would arrive in
// that code page (or, with the code page set to UTF-8, as zero bytes on many
// Windows 10 versions). So a console is read with ReadConsoleW, by the
// characters the user typed, and handed on in UTF-8, each CR LF as LF; a
// line that begins with Ctrl+Z ends the input, as it does for the C
// library. Elsewhere, and when standard input is no console, there is none.
#pragma once

#include <istream>
#include <memory>

namespace kovrin::platform {

// A stream over the console, or nullptr where standard input is read as it
// is (std::cin then).
std::unique_ptr<std::istream> consoleInput();

}  // namespace kovrin::platform
