// decodeScript: one compiled script in, one SALT source file out.
//
// Every output begins with a 16-line header comment naming the input. Then
// the 12-byte header is checked; a file that is not a compiled script is not
// read any further. The code area is then walked record by record: global
// declarations become declaration lines, every function body is rebuilt by
// the body decoder. Progress and errors go to `console`.
//
// The result is 0 when the whole script was decoded and 1 when it was not a
// compiled script, decoding stopped at something it could not read, or the
// file ended before its code did. What was written before a failure stays in
// the output.
//
// Each failure is named by one console line: " Not a valid .SLC file.", the
// "Unknown tag" line of a record, " Function <name> could not be decoded."
// once the function has been written out (the output shows where it
// stopped), or, when the file ends before its code does and nothing else
// failed, " File ends before its code does." after the last progress figure,
// with the comment line "// File ends before its code does." closing the
// output.
#pragma once

#include <cstdint>
#include <istream>
#include <span>
#include <ostream>
#include <string_view>

namespace kovrin {

// The comment block that begins every generated source file.
void writeHeaderComment(std::string_view inputName, std::ostream& out);

int decodeScript(std::istream& in, std::ostream& out, std::string_view inputName,
                 std::string_view outputName, std::ostream& console);

// How the decoding of a script ended.
enum class ScriptEnd {
    Decoded,             // the whole code area was decoded
    NotACompiledScript,  // the header was refused
    Failed,              // decoding stopped at something it could not read
    CutShort,            // the file ended before its code did
};

// decodeScript, telling the failures apart.
ScriptEnd decodeScriptToEnd(std::istream& in, std::ostream& out, std::string_view inputName,
                            std::string_view outputName, std::ostream& console);

struct SlcHeader;

// The record walk over a code area (the bytes after an accepted header), as
// decodeScript does it once the header comment is written and the header
// checked. For callers that hold the script in memory.
int decodeRecords(const SlcHeader& header, std::span<const std::uint8_t> code, std::ostream& out,
                  std::ostream& console);
ScriptEnd walkRecords(const SlcHeader& header, std::span<const std::uint8_t> code, std::ostream& out,
                      std::ostream& console);

}  // namespace kovrin
