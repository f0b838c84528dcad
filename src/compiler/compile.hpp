// compile: SALT source text in, a compiled Telix script out.
//
// The compiler accepts every text that kovrin writes for a script it decodes
// without failure, and source as people write it: any layout, LF or CR LF
// line endings, // and /* */ comments, names of the user's own choosing in
// place of kovrin's invented ones, and operators without kovrin's
// parentheses, bound by C's precedence and associativity. Whatever the
// compiled format cannot express, and every mistake it can find (an
// undeclared name, a duplicate declaration, a break outside a loop, a label
// used but not defined, a string longer than its declared size, code that
// would not fit the 16-bit offsets), is reported with the place it was found.
//
// It promises: compiling kovrin's text of a script gives a script whose
// decoded text is that text again (the header comment's file-name lines
// aside), for every kind of text except those listed in kovrin-cc(1); the
// result is the same for the same source on every platform; bad input of any
// kind gives diagnostics, never a crash, a hang or unbounded recursion.
//
// Like decompile(), it touches no file and no console.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kovrin {

// One error: where it was found (1-based line; 1-based column, counted in
// bytes) and what is wrong, in GCC's lower-case style.
struct Diagnostic {
    std::uint32_t line;
    std::uint32_t column;
    std::string message;
};

// The code offset (counted from the first byte after the 12-byte header, as
// listings count) of an instruction or record, and the 1-based source line
// that made it.
struct InstructionLine {
    std::uint16_t offset;
    std::uint32_t line;
};

struct Compiled {
    std::vector<std::uint8_t> bytes;     // the whole compiled file, header included; empty when there are errors
    std::vector<InstructionLine> lines;  // ascending by offset: every instruction and record
    std::vector<Diagnostic> errors;      // in source order; empty on success
    bool ok() const { return errors.empty(); }
};

Compiled compile(std::string_view source);

// "FILE:LINE:COLUMN: error: MESSAGE\n", then the source line and a caret line
// under the column. Control characters of the source line are shown as "?"
// (a tab stays a tab, so that the caret stays under its column), and a very
// long line is shown as a window around the column.
std::string formatDiagnostic(std::string_view fileName, std::string_view source, const Diagnostic& d);

}  // namespace kovrin
