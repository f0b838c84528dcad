#include "cc/cc_command.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "cc/output_file.hpp"
#include "compiler/compile.hpp"
#include "platform/file_names.hpp"
#include "support/display_path.hpp"

namespace kovrin::cc {

namespace {

constexpr const char* kUsage = "usage: kovrin-cc [-o OUTPUT] [-f] FILE.slt\n";
constexpr const char* kVersion = "kovrin-cc 1.00\n";
constexpr const char* kHelp =
    "usage: kovrin-cc [-o OUTPUT] [-f] FILE.slt\n"
    "       kovrin-cc --help | --version\n"
    "\n"
    "Compiles a Telix SALT source file (.slt) into a compiled script (.slc)\n"
    "that Telix runs. It reads the source kovrin writes, and source as people\n"
    "write it.\n"
    "\n"
    "The compiled script is written to OUTPUT, or to FILE with the extension\n"
    ".slc. An existing file is not replaced unless -f is given. Nothing is\n"
    "written when the source has errors, and a file is never left half\n"
    "written.\n"
    "\n"
    "Errors go to standard error, as FILE:LINE:COLUMN: error: MESSAGE with the\n"
    "source line and a caret under the column; warnings, written the same way\n"
    "with \"warning:\", mark texts that compile but will not run as the original\n"
    "script did, and stop nothing. The exit status is 0 when the compiled\n"
    "script was written, 1 otherwise.\n"
    "\n"
    "  -o OUTPUT  write the compiled script to OUTPUT\n"
    "  -f         replace OUTPUT if it exists\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

bool readWholeFile(const std::string& path, std::string& text, std::string& error) {
    errno = 0;
    std::FILE* file = platform::openFile(path, "rb");
    if (file == nullptr) {
        error = errno != 0 ? std::strerror(errno) : "cannot open the file";
        return false;
    }
    char chunk[65536];
    bool ok = true;
    while (true) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
        text.append(chunk, got);
        if (got < sizeof chunk) {
            if (std::ferror(file)) {
                error = errno != 0 ? std::strerror(errno) : "cannot read the file";
                ok = false;
            }
            break;
        }
    }
    std::fclose(file);
    return ok;
}

// FILE with its extension replaced by ".slc"; a dot in a directory name is
// no extension.
std::string defaultOutput(const std::string& input) {
    const std::size_t slash = input.find_last_of("/\\");
    const std::size_t dot = input.rfind('.');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (dot != std::string::npos && dot > nameStart) return input.substr(0, dot) + ".slc";
    return input + ".slc";
}

int usageError(std::ostream& err, const std::string& message) {
    err << "kovrin-cc: " << message << '\n' << kUsage;
    return 1;
}

}  // namespace

int runCc(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    for (const std::string& arg : args) {
        if (arg == "--help") {
            out << kHelp;
            out.flush();
            return 0;
        }
        if (arg == "--version") {
            out << kVersion;
            out.flush();
            return 0;
        }
    }

    std::string input;
    std::string output;
    bool force = false;
    bool haveInput = false;
    bool haveOutput = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-f") {
            force = true;
        } else if (arg == "-o") {
            if (i + 1 >= args.size()) return usageError(err, "-o needs a file name");
            if (haveOutput) return usageError(err, "-o given twice");
            output = args[++i];
            haveOutput = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usageError(err, "unknown option: " + displayPath(arg));
        } else {
            if (haveInput) return usageError(err, "more than one source file given");
            input = arg;
            haveInput = true;
        }
    }
    if (!haveInput) return usageError(err, "no source file given");
    if (!haveOutput) output = defaultOutput(input);

    std::string source;
    std::string error;
    if (!readWholeFile(input, source, error)) {
        err << "kovrin-cc: " << displayPath(input) << ": " << error << '\n';
        return 1;
    }

    const Compiled compiled = compile(source);
    err << formatDiagnostics(displayPath(input), source, compiled);
    err.flush();
    if (!compiled.ok()) return 1;

    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path outputPath = platform::pathFromName(output);
    if (fs::exists(outputPath, ec)) {
        if (fs::equivalent(platform::pathFromName(input), outputPath, ec)) {
            err << "kovrin-cc: " << displayPath(output) << ": is the source file itself; not replaced\n";
            return 1;
        }
        if (!force) {
            err << "kovrin-cc: " << displayPath(output) << ": file exists; use -f to replace it\n";
            return 1;
        }
        if (fs::is_directory(outputPath, ec)) {
            err << "kovrin-cc: " << displayPath(output) << ": is a directory\n";
            return 1;
        }
    }
    error = writeWhole(output, compiled.bytes);
    if (!error.empty()) {
        err << "kovrin-cc: " << displayPath(output) << ": can't write: " << error << '\n';
        return 1;
    }
    return 0;
}

}  // namespace kovrin::cc
