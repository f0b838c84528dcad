// Kovrin's own text compiles back to a script that decodes to that text:
// the bundled examples, and random programs that reach every construct.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "compiler/compile.hpp"
#include "compiler/program_generator.hpp"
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

// Where two texts part: the first differing line of each, with the lines
// around it.
std::string firstDifference(const std::string& a, const std::string& b) {
    const auto lines = [](const std::string& t) {
        std::vector<std::string> out;
        std::size_t at = 0;
        while (at < t.size()) {
            const std::size_t feed = t.find('\n', at);
            const std::size_t end = feed == std::string::npos ? t.size() : feed;
            out.push_back(t.substr(at, end - at));
            at = end + 1;
        }
        return out;
    };
    const std::vector<std::string> x = lines(a), y = lines(b);
    std::size_t i = 0;
    while (i < x.size() && i < y.size() && x[i] == y[i]) ++i;
    std::string shown = "texts part at line " + std::to_string(i + 1) + "\n";
    for (const auto* side : {&x, &y}) {
        shown += side == &x ? "--- kovrin's text\n" : "--- decoded again\n";
        for (std::size_t j = i >= 6 ? i - 6 : 0; j < std::min(side->size(), i + 4); ++j)
            shown += (j == i ? "> " : "  ") + (*side)[j] + "\n";
    }
    return shown;
}

// Empty when the text of `bytes` compiles back to itself, else what went wrong.
std::string roundTrip(std::span<const std::uint8_t> bytes) {
    const Decompiled first = decompile(bytes, "in.slc", "in.slt");
    if (first.outcome != DecodeOutcome::Decoded) return "the script does not decode";
    const Compiled compiled = compile(first.text);
    if (!compiled.ok()) return formatDiagnostic("in.slt", first.text, compiled.errors.front()) + first.text;
    const Decompiled second = decompile(compiled.bytes, "out.slc", "out.slt");
    if (afterHeader(second.text) != afterHeader(first.text))
        return firstDifference(afterHeader(first.text), afterHeader(second.text));
    return {};
}

TEST(RoundTrip, BundledExamples) {
    for (const auto& script : examples::exampleScripts())
        EXPECT_EQ(roundTrip(script.bytes), "") << script.name;
}

TEST(RoundTrip, RandomPrograms) {
    int failures = 0;
    for (std::uint32_t seed = 1; seed <= 400 && failures < 3; ++seed) {
        const std::string problem = roundTrip(test::randomProgram(seed));
        EXPECT_EQ(problem, "") << "seed " << seed;
        if (!problem.empty()) ++failures;
    }
}

}  // namespace
}  // namespace kovrin
