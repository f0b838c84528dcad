// kovrin-dis: disassembly listings of compiled Telix SALT scripts.
#include <iostream>
#include <string>
#include <vector>

#include "dis/dis_command.hpp"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return kovrin::dis::runDis(args, std::cout, std::cerr);
}
