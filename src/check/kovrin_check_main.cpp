// kovrin-check: whether decompiled sources compile back to the same code.
#include <iostream>
#include <string>
#include <vector>

#include "check/check_command.hpp"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return kovrin::check::runCheck(args, std::cout, std::cerr);
}
