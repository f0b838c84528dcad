#include "driver/run.hpp"

#include "driver/options.hpp"
#include "driver/process_argument.hpp"
#include "shell/output_directory.hpp"
#include "shell/tool_command.hpp"
#include "support/display_path.hpp"
#include "support/ruled_line.hpp"

namespace kovrin {

namespace {

constexpr int kBannerWidth = 79;
constexpr const char* kBannerTitle = "Kovrin v1.00";
constexpr const char* kBannerNotice = "Telix SALT decompiler: compiled .slc back to .slt source";

constexpr const char* kVersionText = "kovrin 1.00\n";
constexpr const char* kHelpText =
    "usage: kovrin [-o] [--output-dir=DIR] [--no-progress]\n"
    "              [--names=FILE | --find-names] file-or-pattern...\n"
    "       kovrin --help | --version\n"
    "\n"
    "Turns compiled Telix SALT scripts (.slc) back into SALT source (.slt).\n"
    "\n"
    "Each argument is a file name or a wildcard pattern (* and ?; letters match\n"
    "in either case); a name without a dot gets .slc. For every file that\n"
    "matches, the source is written beside it (or into DIR): the name in lower\n"
    "case, the extension .slt. An existing source file is replaced only after a\n"
    "question on the console, answered from standard input.\n"
    "\n"
    "  -o, /o             replace existing source files, edited ones too,\n"
    "                     without asking\n"
    "  --output-dir=DIR   write the sources into the directory DIR, which must\n"
    "                     exist (also: --output-dir DIR)\n"
    "  --no-progress      leave the progress figures out of the messages\n"
    "  --names=FILE       give every script the names and notes of the names\n"
    "                     file FILE (also: --names FILE; see kovrin(1))\n"
    "  --find-names       give each script the names file NAME.names found in\n"
    "                     DIR or beside the script, where there is one\n"
    "  --help             show this text and end\n"
    "  --version          show the version and end\n"
    "\n"
    "Messages go to standard error. The exit status is 0 when every file was\n"
    "decoded and written, and 1 when anything failed or no file was named.\n";

// Only --help and --version are answered through the tools' shared shell:
// kovrin's usage line and messages are its own.
constexpr shell::ToolTexts kTool = {"kovrin", "", kHelpText, kVersionText};

}  // namespace

int runKovrin(std::vector<std::string> args, std::istream& input, std::ostream& output,
              std::ostream& console, std::ostream* terminal) {
    if (const auto status =
            shell::answerHelpOrVersion(kTool, std::span<const std::string>(args).subspan(args.empty() ? 0 : 1), output))
        return *status;

    writeRuledLine(kBannerTitle, kBannerWidth, console);
    writeRuledLine(kBannerNotice, kBannerWidth, console);
    console << '\n';

    RunOptions options;
    std::string optionError;
    const std::size_t count = scanOptions(args, options, optionError);
    if (!optionError.empty() || count < 2) {
        if (!optionError.empty()) console << "Kovrin -- " << optionError << '\n';
        console << "usage: Kovrin filename.slc [...]\n";
        return 1;
    }
    if (options.outputDirectory) {
        if (const std::error_code error = checkOutputDirectory(*options.outputDirectory)) {
            console << ("Kovrin -- Can't use output directory " + displayPath(*options.outputDirectory) +
                        ": " + error.message() + ".\n");
            return 1;
        }
    }

    // Each directory is read once for the whole run, however many
    // arguments search it, and one decoder serves every script.
    RunState run;
    run.decoder.showProgress(options.showProgress);
    run.terminal = terminal;
    int failed = 0;
    for (std::size_t i = 1; i < count; ++i) {
        failed |= processArgument(args[i], options, run, input, console);
    }

    // The blanks wipe the last progress figure off the console line; the
    // line feed ends that line, figures or not.
    console << (options.showProgress ? "\r    \n" : "\n")
            << (failed != 0 ? "There were errors.\n" : "No errors.\n");
    console.flush();
    return failed;
}

}  // namespace kovrin
