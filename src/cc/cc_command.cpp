#include "cc/cc_command.hpp"

#include <filesystem>
#include <optional>
#include <system_error>

#include "compiler/compile.hpp"
#include "compiler/cp437.hpp"
#include "platform/file_names.hpp"
#include "platform/path_look.hpp"
#include "shell/file_arguments.hpp"
#include "shell/file_checks.hpp"
#include "shell/output_directory.hpp"
#include "shell/output_file.hpp"
#include "shell/tool_command.hpp"
#include "shell/written_outputs.hpp"
#include "support/display_path.hpp"
#include "support/path_text.hpp"

namespace kovrin::cc {

namespace {

constexpr const char* kUsage = "usage: kovrin-cc [-o OUTPUT | --output-dir=DIR] [-f] [--cp437] FILE.slt...\n";
constexpr const char* kVersion = "kovrin-cc 1.00\n";
constexpr const char* kHelp =
    "usage: kovrin-cc [-o OUTPUT | --output-dir=DIR] [-f] [--cp437] FILE.slt...\n"
    "       kovrin-cc --help | --version\n"
    "\n"
    "Compiles Telix SALT source files (.slt) into compiled scripts (.slc) that\n"
    "Telix runs. It reads the source kovrin writes, and source as people write\n"
    "it.\n"
    "\n"
    "Each compiled script is written to OUTPUT (for one FILE only), into DIR,\n"
    "or beside its source: FILE with the extension .slc. An existing file is\n"
    "not replaced unless -f is given, and one run writes no file for two\n"
    "sources. Nothing is written for a source that has errors, and a file is\n"
    "never left half written; a source that fails stops none of the others.\n"
    "On Windows, where no shell expands them, * and ? in FILE match as they do\n"
    "for kovrin.\n"
    "\n"
    "Errors go to standard error, as FILE:LINE:COLUMN: error: MESSAGE with the\n"
    "source line and a caret under the column; warnings, written the same way\n"
    "with \"warning:\", mark texts that compile but will not run as the original\n"
    "script did, and stop nothing. The exit status is 0 when every compiled\n"
    "script was written, 1 otherwise.\n"
    "\n"
    "  -o OUTPUT         write the compiled script to OUTPUT\n"
    "  --output-dir=DIR  write the compiled scripts into the directory DIR,\n"
    "                    which must exist (also: --output-dir DIR)\n"
    "  -f                replace existing compiled scripts\n"
    "  --cp437           read text written in UTF-8 as the code page 437\n"
    "                    characters it shows (for a source an editor saved as\n"
    "                    UTF-8)\n"
    "  --help            show this text and exit\n"
    "  --version         show the version and exit\n";

constexpr shell::ToolTexts kTool = {"kovrin-cc", kUsage, kHelp, kVersion};

constexpr std::string_view kOutputDir = "--output-dir";

int usageError(std::ostream& err, std::string_view message) { return shell::usageError(kTool, err, message); }

// Where the file name of a path begins: after its last slash or backslash.
std::size_t nameStart(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? 0 : slash + 1;
}

// FILE with its extension replaced by ".slc"; a dot in a directory name is
// no extension.
std::string defaultOutput(const std::string& input) {
    const std::size_t dot = input.rfind('.');
    if (dot != std::string::npos && dot > nameStart(input)) return input.substr(0, dot) + ".slc";
    return input + ".slc";
}

struct CcOptions {
    std::optional<std::string> output;
    std::optional<std::string> outputDirectory;
    bool force = false;
    bool cp437 = false;
};

// The compiled script's file for `input`: OUTPUT, or the default output's
// name in DIR, or the default output beside the source. The name taken into
// DIR is the source's file name as kovrin takes one (behind a slash, a
// backslash or a colon), so that the drive of a Windows "C:host.slt" is not
// carried into the path.
std::string outputFor(const std::string& input, const CcOptions& options) {
    if (options.output) return *options.output;
    if (options.outputDirectory) {
        return pathInDirectory(*options.outputDirectory, defaultOutput(std::string(fileNamePart(input))));
    }
    return defaultOutput(input);
}

// What a run keeps from source to source: the outputs written so far, and
// the storage of the source text.
struct CcRun {
    WrittenOutputs written;
    std::string source;
};

// Compiles one source into `output`. Returns 1 when nothing was written for
// it, after `err` was told why; 0 when the compiled script was written.
int compileOne(const shell::FileArgument& file, const std::string& output, const CcOptions& options,
               CcRun& run, std::ostream& err) {
    const std::string& input = file.path;
    std::string& source = run.source;
    std::string reason;
    // The identity of the source is taken from the descriptor it is read
    // through, for the one look at the output below to be compared with.
    platform::FileIdentity sourceId;
    if (!shell::readFileArgument(file, source, reason, &sourceId)) {
        shell::fileError(kTool, err, input, reason);
        return 1;
    }

    if (options.cp437) {
        Cp437Text converted = toCodePage437(source);
        if (!converted.errors.empty()) {
            for (const Diagnostic& d : converted.errors) err << formatDiagnostic(displayPath(input), source, d);
            err.flush();
            return 1;
        }
        source = std::move(converted.text);
    }
    const Compiled compiled = compile(source);
    err << formatDiagnostics(displayPath(input), source, compiled);
    err.flush();
    if (!compiled.ok()) return 1;

    // One look at the output answers every question about it when it finds
    // nothing there, a regular file, a directory or a device; a link, or a
    // look that told nothing, is asked about by name (links followed).
    using Kind = platform::PathLook::Kind;
    const platform::PathLook look = platform::lookAt(platform::pathFromName(output));
    const bool plain = look.kind != Kind::Unknown && look.kind != Kind::Link;
    // Not even -f lets a second source of the run replace the first one's
    // compiled script.
    if (const auto earlier = run.written.writtenForAnother(output, input, !plain)) {
        shell::fileError(kTool, err, output, "already written for " + displayPath(*earlier) + "; not replaced");
        return 1;
    }
    bool exists = false;
    bool directory = false;
    if (plain) {
        exists = look.kind != Kind::Absent;
        directory = look.kind == Kind::Directory;
    } else {
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path outputPath = platform::pathFromName(output);
        exists = fs::exists(outputPath, ec);
        directory = exists && fs::is_directory(outputPath, ec);
    }
    if (exists) {
        const bool same =
            plain && sourceId.known ? look.identity.sameAs(sourceId) : isSameFile(input, output);
        if (same) {
            shell::fileError(kTool, err, output, "is the source file itself; not replaced");
            return 1;
        }
        if (!options.force) {
            shell::fileError(kTool, err, output, "file exists; use -f to replace it");
            return 1;
        }
        if (directory) {
            shell::fileError(kTool, err, output, "is a directory");
            return 1;
        }
    }
    if (const std::error_code written = writeWholeFile(output, compiled.bytes, &look)) {
        shell::fileError(kTool, err, output, "can't write: " + written.message());
        return 1;
    }
    run.written.add(output, input);
    return 0;
}

}  // namespace

int runCc(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (const auto status = shell::answerHelpOrVersion(kTool, args, out)) return *status;

    std::vector<std::string> inputs;
    CcOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-f") {
            options.force = true;
        } else if (arg == "--cp437") {
            options.cp437 = true;
        } else if (arg == "-o") {
            if (i + 1 >= args.size()) return usageError(err, "-o needs a file name");
            if (options.output) return usageError(err, "-o given twice");
            options.output = args[++i];
        } else if (arg == kOutputDir || arg.starts_with(std::string(kOutputDir) + '=')) {
            std::string directory;
            if (arg.size() > kOutputDir.size()) {
                directory = arg.substr(kOutputDir.size() + 1);
            } else if (i + 1 < args.size()) {
                directory = args[++i];
            }
            if (directory.empty()) return usageError(err, "--output-dir needs a directory");
            if (options.outputDirectory) return usageError(err, "--output-dir given twice");
            options.outputDirectory = std::move(directory);
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usageError(err, "unknown option: " + displayPath(arg));
        } else {
            inputs.push_back(arg);
        }
    }
    if (options.output && options.outputDirectory) {
        return usageError(err, "-o and --output-dir cannot be used together");
    }
    if (inputs.empty()) return usageError(err, "no source file given");
    // On Windows a pattern stands for every file it matches.
    const std::vector<shell::FileArgument> files = shell::fileArguments(inputs);
    if (options.output && files.size() > 1) {
        return usageError(err, "more than one source file given for one -o OUTPUT (use --output-dir=DIR)");
    }
    // A mistyped directory stops the run before the first source, instead of
    // failing every source alike.
    if (options.outputDirectory) {
        if (const std::error_code error = checkOutputDirectory(*options.outputDirectory)) {
            shell::fileError(kTool, err, *options.outputDirectory, "can't use as output directory: " + error.message());
            return 1;
        }
    }

    CcRun run;
    int failed = 0;
    for (const shell::FileArgument& file : files) {
        failed |= compileOne(file, outputFor(file.path, options), options, run, err);
    }
    return failed;
}

}  // namespace kovrin::cc
