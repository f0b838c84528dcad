// Writes the generated part of the fuzzer's seed corpus into a directory:
// small realistic scripts and small versions of every hostile shape. The
// committed seeds in fuzz/corpus (the decoder tests' scripts) and the
// bundled examples complete it.
//
//   kovrin_fuzz_seeds DIR
#include <cstdio>
#include <fstream>
#include <string>

#include "limits/script_generators.hpp"

namespace {

bool put(const std::string& dir, const std::string& name, const kovrin::test::Bytes& bytes) {
    std::ofstream out(dir + "/" + name + ".slc", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kovrin_fuzz_seeds DIR\n");
        return 2;
    }
    using namespace kovrin::test;
    const std::string dir = argv[1];
    bool ok = true;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        ok &= put(dir, "realistic-" + std::to_string(seed), realisticScript(600 + 350 * seed, seed));
    }
    ok &= put(dir, "chain-left", chainedOperators(60, false));
    ok &= put(dir, "chain-right", chainedOperators(60, true));
    ok &= put(dir, "call-args", callWithArguments(40, false));
    ok &= put(dir, "call-strings", callWithArguments(40, true));
    ok &= put(dir, "backward-gotos", backwardGotos(30));
    ok &= put(dir, "nested-do", nestedDoWhile(30));
    ok &= put(dir, "string-run", stringLiteralRun(1200));
    ok &= put(dir, "forward-jumps", forwardJumpsIntoOperatorRun(30, 12, false));
    ok &= put(dir, "forward-jumps-spread", forwardJumpsIntoOperatorRun(30, 12, true));
    ok &= put(dir, "nested-ifs", nestedIfs(40));
    ok &= put(dir, "random", randomScript(1500, 3));
    if (!ok) {
        std::fprintf(stderr, "kovrin_fuzz_seeds: cannot write to %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
