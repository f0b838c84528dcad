#include "shell/tool_command.hpp"

#include <iostream>

#include "platform/command_line.hpp"
#include "platform/console.hpp"
#include "support/display_path.hpp"

namespace kovrin::shell {

int usageError(const ToolTexts& tool, std::ostream& err, std::string_view message) {
    err << tool.name << ": " << message << '\n' << tool.usage;
    return 1;
}

void fileError(const ToolTexts& tool, std::ostream& err, const std::string& path, std::string_view what) {
    err << tool.name << ": " << displayPath(path) << ": " << what << '\n';
}

namespace {

std::optional<int> helpOrVersion(const ToolTexts& tool, const std::string& arg, std::ostream& out) {
    if (arg != "--help" && arg != "--version") return std::nullopt;
    out << (arg == "--help" ? tool.help : tool.version);
    out.flush();
    return 0;
}

}  // namespace

int answerOption(const ToolTexts& tool, const std::string& option, std::ostream& out, std::ostream& err) {
    if (const auto status = helpOrVersion(tool, option, out)) return *status;
    return usageError(tool, err, "unknown option: " + displayPath(option));
}

std::optional<int> answerHelpOrVersion(const ToolTexts& tool, std::span<const std::string> args,
                                       std::ostream& out) {
    for (const std::string& arg : args) {
        if (const auto status = helpOrVersion(tool, arg, out)) return status;
    }
    return std::nullopt;
}

int runMain(int argc, char** argv, Command command) {
    std::ios::sync_with_stdio(false);
    const platform::Utf8Console console;
    std::vector<std::string> args = platform::commandLineArguments(argc, argv);
    if (!args.empty()) args.erase(args.begin());
    return command(args, std::cout, std::cerr);
}

}  // namespace kovrin::shell
