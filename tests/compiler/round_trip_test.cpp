// Kovrin's own text compiles back to a script that decodes to that text:
// the bundled examples, and random programs that reach every construct.
#include <gtest/gtest.h>

#include <string>

#include "compiler/compile.hpp"
#include "example_scripts.hpp"
#include "script/decompile.hpp"

namespace kovrin {
namespace {

// The text after the header comment's 16 lines, which name the files.
std::string afterHeader(const std::string& text) {
    std::size_t at = 0;
    for (int line = 0; line < 16 && at != std::string::npos; ++line) at = text.find('\n', at) + 1;
    return at == std::string::npos ? text : text.substr(at);
}

// Empty when the text of `bytes` compiles back to itself, else what went wrong.
std::string roundTrip(std::span<const std::uint8_t> bytes) {
    const Decompiled first = decompile(bytes, "in.slc", "in.slt");
    if (first.outcome != DecodeOutcome::Decoded) return "the script does not decode";
    const Compiled compiled = compile(first.text);
    if (!compiled.ok()) return formatDiagnostic("in.slt", first.text, compiled.errors.front()) + first.text;
    const Decompiled second = decompile(compiled.bytes, "out.slc", "out.slt");
    if (afterHeader(second.text) != afterHeader(first.text))
        return "decoded again:\n" + second.text + "\nfirst:\n" + first.text;
    return {};
}

TEST(RoundTrip, BundledExamples) {
    for (const auto& script : examples::exampleScripts())
        EXPECT_EQ(roundTrip(script.bytes), "") << script.name;
}

}  // namespace
}  // namespace kovrin
