// Decoding a compiled script held in memory, for whole-output tests.
//
// The script is decoded as the input "host.slc" with the output "host.slt".
// `text` is the output after the 16-line header comment that begins every
// source file, so a test states only what the script itself produced.
// `messages` is the console output after the "De-Compiling" lines, with the
// progress figures ("\r25%\r" and so on) left out: the messages a failure
// writes, or nothing. When the output or the console does not begin as
// every run must, the text is kept whole behind a marker line, so that the
// comparison fails and shows it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/opcodes.hpp"
#include "support/code_builder.hpp"

namespace kovrin::test {

struct DecodedScript {
    int result;
    std::string text;
    std::string messages;
};

DecodedScript decodeFile(const std::vector<std::uint8_t>& file);

// The builder's code as a whole script whose main function is `mainLabel`.
inline DecodedScript decodeBuilt(const CodeBuilder& code, const std::string& mainLabel) {
    return decodeFile(code.script(mainLabel));
}

// The small integer literal `n`; and "n;" as an expression statement. Tests
// built from them show in every line of text which instruction produced it.
inline CodeBuilder& literal(CodeBuilder& b, unsigned n) { return b.op(op::Int8Lit).u8(n); }
inline CodeBuilder& statement(CodeBuilder& b, unsigned n) {
    return literal(b, n).op(op::ExprStatement);
}

}  // namespace kovrin::test
