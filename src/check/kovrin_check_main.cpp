// kovrin-check: whether decompiled sources compile back to the same code.
#include <iostream>
#include <string>
#include <vector>

#include "check/check_command.hpp"
#include "platform/command_line.hpp"
#include "platform/console.hpp"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const kovrin::platform::Utf8Console console;
    std::vector<std::string> args = kovrin::platform::commandLineArguments(argc, argv);
    if (!args.empty()) args.erase(args.begin());
    return kovrin::check::runCheck(args, std::cout, std::cerr);
}
