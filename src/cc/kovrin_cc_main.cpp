// kovrin-cc: compiles SALT source into a compiled Telix script.
#include <iostream>
#include <string>
#include <vector>

#include "cc/cc_command.hpp"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return kovrin::cc::runCc(args, std::cout, std::cerr);
}
