// The kovrin executable: the command line in, messages on standard error,
// answers to the overwrite prompt from standard input, and the exit status.
// Standard output holds only what --help and --version ask for.
#include <cstdio>
#include <iostream>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "driver/run.hpp"

int main(int argc, char** argv) {
    // Messages are gathered into larger writes: the progress figure alone
    // is written up to a hundred times for every script. The prompt flushes
    // before it waits for an answer, and the rest goes out at the latest
    // when the program ends.
    static char consoleBuffer[4096];
    std::setvbuf(stderr, consoleBuffer, _IOFBF, sizeof consoleBuffer);
    std::cerr.unsetf(std::ios::unitbuf);
    // Standard output is written only for --help and --version, never
    // beside the messages, so every message need not flush it first, as a
    // stream tied to it would.
    std::cerr.tie(nullptr);

    std::vector<std::string> args(argv, argv + argc);
    try {
        return kovrin::runKovrin(std::move(args), std::cin, std::cout, std::cerr);
    } catch (const std::bad_alloc&) {
        std::cerr << "\nKovrin -- Out of memory.\n";
        return 1;
    }
}
