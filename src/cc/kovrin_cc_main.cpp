// kovrin-cc: compiles SALT source into a compiled Telix script.
#include "cc/cc_command.hpp"
#include "shell/tool_command.hpp"

int main(int argc, char** argv) { return kovrin::shell::runMain(argc, argv, kovrin::cc::runCc); }
