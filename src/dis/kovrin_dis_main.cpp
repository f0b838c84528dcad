// kovrin-dis: disassembly listings of compiled Telix SALT scripts.
#include "dis/dis_command.hpp"
#include "shell/tool_command.hpp"

int main(int argc, char** argv) { return kovrin::shell::runMain(argc, argv, kovrin::dis::runDis); }
