#include "check/check_command.hpp"

#include <cstdint>

#include "check/canonical.hpp"
#include "check/check.hpp"
#include "check/json_report.hpp"
#include "check/names_from_source.hpp"
#include "check/report.hpp"
#include "script/script_decoder.hpp"
#include "shell/file_arguments.hpp"
#include "shell/output_file.hpp"
#include "shell/tool_command.hpp"
#include "support/display_path.hpp"

namespace kovrin::check {

namespace {

constexpr const char* kUsage =
    "usage: kovrin-check [-q] [--json] FILE.slc...\n"
    "       kovrin-check [-q] [--json] [--write-names=NAMES] FILE.slc FILE.slt\n";
constexpr const char* kVersion = "kovrin-check 1.00\n";
constexpr const char* kHelp =
    "usage: kovrin-check [-q] [--json] FILE.slc...\n"
    "       kovrin-check [-q] [--json] [--write-names=NAMES] FILE.slc FILE.slt\n"
    "       kovrin-check --help | --version\n"
    "\n"
    "Shows whether a decompiled source means what the compiled script does.\n"
    "The first form decompiles each compiled Telix SALT script (.slc) as kovrin\n"
    "does, compiles the text back, and compares the two compiled scripts; the\n"
    "second compares a compiled script with a source (.slt) that has been\n"
    "edited. Encodings that mean the same program count as the same (see\n"
    "kovrin-check(1)). On Windows, where no shell expands them, * and ? in a\n"
    "FILE match as they do for kovrin: letters in either case, in name order.\n"
    "\n"
    "For each file a line says how many of its functions and globals were\n"
    "rebuilt faithfully, and a line for each one that was not says where it\n"
    "first differs. Reports go to standard output, errors about files to\n"
    "standard error. The exit status is 0 when every file was rebuilt\n"
    "faithfully, 1 otherwise.\n"
    "\n"
    "  -q         report only the files that were not rebuilt faithfully\n"
    "  --json     write the reports as JSON Lines, one object per file, in\n"
    "             UTF-8 (see kovrin-check(1) for the fields)\n"
    "  --write-names=NAMES\n"
    "             with FILE.slc FILE.slt: also write the names and notes of the\n"
    "             edited source into the names file NAMES, for kovrin --names\n"
    "             (also: --write-names NAMES)\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

constexpr shell::ToolTexts kTool = {"kovrin-check", kUsage, kHelp, kVersion};

bool endsWithSlt(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return tail == ".slt";
}

// How the reports are written: text for people, JSON Lines for programs.
struct Reports {
    bool quiet = false;
    bool json = false;
    std::ostream& out;
    std::ostream& err;

    // A file that could not be checked: the message, and in JSON its line.
    void fileError(const std::string& path, const std::string& reason) const {
        shell::fileError(kTool, err, path, reason);
        if (json) out << formatJsonError(displayPath(path), reason);
    }
    // The status of one checked script.
    int show(const std::string& path, const ScriptVerdict& verdict,
             std::string_view sourceName = {}) const {
        if (!quiet || !verdict.faithful()) {
            out << (json ? formatJsonReport(displayPath(path), verdict, sourceName)
                         : formatReport(displayPath(path), verdict));
        }
        return verdict.faithful() ? 0 : 1;
    }
};

// The compiled script that `file` names, or false after saying why not.
bool readScript(const shell::FileArgument& file, std::vector<std::uint8_t>& bytes,
                const Reports& reports) {
    std::string reason;
    if (!shell::readFileArgument(file, bytes, reason)) {
        reports.fileError(file.path, reason);
        return false;
    }
    if (!isCompiledScript(bytes)) {
        reports.fileError(file.path, "not a compiled SALT script");
        return false;
    }
    return true;
}

// The names file of the edited source `text`, written to `namesOut`; what
// could not be tied goes to `err`. 0 when the file was written.
int writeNames(const std::string& scriptPath, const std::vector<std::uint8_t>& bytes, const std::string& text,
               const std::string& sourceName, const std::string& namesOut, std::ostream& err) {
    const WrittenNames names = namesFromSource(bytes, displayPath(scriptPath), text, sourceName);
    err << names.messages;
    if (!names.written) {
        shell::fileError(kTool, err, namesOut, "not written: the source does not compile");
        return 1;
    }
    const std::error_code error = writeWholeFile(
        namesOut, std::span(reinterpret_cast<const std::uint8_t*>(names.text.data()), names.text.size()));
    if (error) {
        shell::fileError(kTool, err, namesOut, error.message());
        return 1;
    }
    return 0;
}

}  // namespace

int runCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Reports reports{.out = out, .err = err};
    std::vector<std::string> names;
    std::string namesOut;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--write-names" || arg.starts_with("--write-names=")) {
            if (arg.size() > 14) {
                namesOut = arg.substr(14);
            } else if (i + 1 < args.size()) {
                namesOut = args[++i];
            }
            if (namesOut.empty()) return shell::usageError(kTool, err, "--write-names needs a file name");
            continue;
        }
        if (arg.empty() || arg[0] != '-') {
            names.push_back(arg);
            continue;
        }
        if (arg == "-q") {
            reports.quiet = true;
            continue;
        }
        if (arg == "--json") {
            reports.json = true;
            continue;
        }
        return shell::answerOption(kTool, arg, out, err);
    }
    if (names.empty()) return shell::usageError(kTool, err, "no files given");
    const std::vector<shell::FileArgument> files = shell::fileArguments(names);

    if (files.size() == 2 && endsWithSlt(files[1].path)) {
        std::vector<std::uint8_t> bytes;
        if (!readScript(files[0], bytes, reports)) return 1;
        std::string text;
        std::string reason;
        if (!shell::readFileArgument(files[1], text, reason)) {
            reports.fileError(files[1].path, reason);
            return 1;
        }
        const std::string sourceName = displayPath(files[1].path);
        int status = reports.show(files[0].path, checkSource(bytes, text, sourceName), sourceName);
        out.flush();
        if (!namesOut.empty()) status |= writeNames(files[0].path, bytes, text, sourceName, namesOut, err);
        return status;
    }
    if (!namesOut.empty()) return shell::usageError(kTool, err, "--write-names needs FILE.slc FILE.slt");

    int status = 0;
    ScriptDecoder decoder;  // one for the run
    for (const shell::FileArgument& file : files) {
        std::vector<std::uint8_t> bytes;
        if (!readScript(file, bytes, reports)) {
            status = 1;
            continue;
        }
        status |= reports.show(file.path, checkRebuilt(decoder, bytes, file.path).verdict);
    }
    out.flush();
    return status;
}

}  // namespace kovrin::check
