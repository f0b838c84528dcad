// kovrin-cc: compiles SALT source into a compiled Telix script.
#include <iostream>
#include <string>
#include <vector>

#include "cc/cc_command.hpp"
#include "platform/command_line.hpp"
#include "platform/console.hpp"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const kovrin::platform::Utf8Console console;
    std::vector<std::string> args = kovrin::platform::commandLineArguments(argc, argv);
    if (!args.empty()) args.erase(args.begin());
    return kovrin::cc::runCc(args, std::cout, std::cerr);
}
