#include "driver/run.hpp"

#include "driver/options.hpp"
#include "driver/process_argument.hpp"
#include "shell/tool_command.hpp"
#include "support/ruled_line.hpp"

namespace kovrin {

namespace {

constexpr int kBannerWidth = 79;
constexpr const char* kBannerTitle = "Kovrin v1.00";
constexpr const char* kBannerNotice = "Telix SALT decompiler: compiled .slc back to .slt source";

constexpr const char* kVersionText = "kovrin 1.00\n";
constexpr const char* kHelpText =
    "usage: kovrin [-o] file-or-pattern...\n"
    "       kovrin --help | --version\n"
    "\n"
    "Turns compiled Telix SALT scripts (.slc) back into SALT source (.slt).\n"
    "\n"
    "Each argument is a file name or a wildcard pattern (* and ?; letters match\n"
    "in either case); a name without a dot gets .slc. For every file that\n"
    "matches, the source is written beside it: the same directory, the name in\n"
    "lower case, the extension .slt. An existing source file is replaced only\n"
    "after a question on the console, answered from standard input.\n"
    "\n"
    "  -o, /o     replace existing source files without asking\n"
    "  --help     show this text and end\n"
    "  --version  show the version and end\n"
    "\n"
    "Messages go to standard error. The exit status is 0 when every file was\n"
    "decoded and written, and 1 when anything failed or no file was named.\n";

// Only --help and --version are answered through the tools' shared shell:
// kovrin's usage line and messages are its own.
constexpr shell::ToolTexts kTool = {"kovrin", "", kHelpText, kVersionText};

}  // namespace

int runKovrin(std::vector<std::string> args, std::istream& input, std::ostream& output,
              std::ostream& console) {
    if (const auto status =
            shell::answerHelpOrVersion(kTool, std::span<const std::string>(args).subspan(args.empty() ? 0 : 1), output))
        return *status;

    writeRuledLine(kBannerTitle, kBannerWidth, console);
    writeRuledLine(kBannerNotice, kBannerWidth, console);
    console << '\n';

    bool overwriteAll = false;
    const std::size_t count = scanOptions(args, overwriteAll);
    if (count < 2) {
        console << "usage: Kovrin filename.slc [...]\n";
        return 1;
    }

    // Each directory is read once for the whole run, however many
    // arguments search it, and one decoder serves every script.
    RunState run;
    int failed = 0;
    for (std::size_t i = 1; i < count; ++i) {
        failed |= processArgument(args[i], overwriteAll, run, input, console);
    }

    console << "\r    \n" << (failed != 0 ? "There were errors.\n" : "No errors.\n");
    console.flush();
    return failed;
}

}  // namespace kovrin
