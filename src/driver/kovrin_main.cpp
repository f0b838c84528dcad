// The kovrin executable: the command line in, messages on standard error,
// answers to the overwrite prompt from standard input, and the exit status.
// Standard output is never written.
#include <iostream>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "driver/run.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    try {
        return kovrin::runKovrin(std::move(args), std::cin, std::cerr);
    } catch (const std::bad_alloc&) {
        std::cerr << "\nKovrin -- Out of memory.\n";
        return 1;
    }
}
