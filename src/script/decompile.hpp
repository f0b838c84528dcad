// decompile: the library's entry for a whole compiled script held in memory.
//
// Shells that are not the console tool (the checker, the web page, tests)
// call this: bytes in; the source text, the console messages and a map from
// output lines to code offsets out. It touches no file and no console, so
// the same call gives the same answer everywhere.
//
// The text is exactly what `kovrin` writes into the .slt file (the header
// comment names `inputName`), with '\n' line endings; the messages are
// exactly what it writes on the console for this one script (the
// "De-Compiling:" lines, the progress figure, the failure lines), without
// the run's banner and closing line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/line_map.hpp"

namespace kovrin {

enum class DecodeOutcome {
    Decoded,             // the whole script was decoded
    NotACompiledScript,  // the header was refused; only the header comment was written
    Failed,              // decoding stopped at something it could not read
    CutShort,            // the file ended before its code did; decoded as far as it goes
};

struct Decompiled {
    std::string text;
    std::string messages;
    LineMap lines;  // may be empty where the decoder does not yet record it
    DecodeOutcome outcome = DecodeOutcome::Decoded;
};

Decompiled decompile(std::span<const std::uint8_t> bytes, std::string_view inputName,
                     std::string_view outputName);

}  // namespace kovrin
