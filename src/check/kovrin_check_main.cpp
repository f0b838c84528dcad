// kovrin-check: whether decompiled sources compile back to the same code.
#include "check/check_command.hpp"
#include "shell/tool_command.hpp"

int main(int argc, char** argv) { return kovrin::shell::runMain(argc, argv, kovrin::check::runCheck); }
