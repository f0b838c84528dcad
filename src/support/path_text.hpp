// Path texts: the file-name part of a path, the extension swap that names
// an output file, and the small in-place text edits used on found names and
// on answers typed at the prompt.
//
// Pure functions of text: they touch no file system, so that every shell
// names outputs alike (the console tool and the web page give a script the
// same output name), and the web page need not reach into the console
// tool's driver for them.
//
// Paths are plain byte strings. A backslash, a slash and a colon all count as
// the end of a directory part, on every platform, so that a pattern written
// in the tool's traditional form means the same wherever it runs.
#pragma once

#include <string>
#include <string_view>

namespace kovrin {

// The text after the last backslash; without a backslash, after the last
// slash; without either, after the last colon; otherwise the whole path. The
// three are tried one after the other: when the path holds a backslash,
// slashes and colons do not count.
std::string baseName(std::string_view path);

// The path up to and including its last backslash, slash or colon (whichever
// comes last); empty when it has none.
std::string directoryPrefix(std::string_view path);

// The part of the path behind its directory prefix (a view of `path`).
std::string_view fileNamePart(std::string_view path);

// The path with the extension after the last dot of its file-name part
// replaced by `extension`; a path without such a dot gets "." + extension.
// "x.a.slc" -> "x.a.slt", "x" -> "x.slt", "x." -> "x.slt".
std::string changeExtension(std::string_view path, std::string_view extension);
// The same put in `result`, whose storage serves again (`path` must not be
// a view of it).
void changeExtension(std::string_view path, std::string_view extension, std::string& result);

// Turns the letters A to Z from position `from` on into a to z; every other
// byte stays.
void lowercaseInPlace(std::string& text, std::size_t from = 0);

// Cuts the text after its last character that is not white space (blank,
// tab, line feed, vertical tab, form feed, carriage return). Leading white
// space stays.
void trimRight(std::string& text);

}  // namespace kovrin
