#include "driver/process_argument.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <utility>

#include "driver/prompt.hpp"
#include "names/names_file.hpp"
#include "platform/file_names.hpp"
#include "platform/path_look.hpp"
#include "script/decompile.hpp"
#include "script/script_decoder.hpp"
#include "shell/dir_search.hpp"
#include "shell/file_checks.hpp"
#include "shell/output_directory.hpp"
#include "shell/output_file.hpp"
#include "shell/whole_file.hpp"
#include "support/display_path.hpp"
#include "support/path_text.hpp"

namespace kovrin {

namespace {

// "Kovrin -- <what> <path>: <the system's reason>.\n"
void reportFileError(std::ostream& console, const char* what, const std::string& path,
                     const std::error_code& error) {
    console << ("Kovrin -- " + std::string(what) + ' ' + displayPath(path) + ": " + error.message() +
                ".\n");
}

// The names file for a script shown as `shown`: the one the options name,
// or with --find-names NAME.names in the output directory, else beside the
// script (letters in either case); empty when there is none.
std::string namesFileFor(const std::string& shown, const RunOptions& options, RunState& run) {
    if (options.namesFile) return *options.namesFile;
    if (!options.findNames) return {};
    const std::string wanted = changeExtension(baseName(shown), "names");
    std::vector<std::string> places;
    if (options.outputDirectory) places.push_back(pathInDirectory(*options.outputDirectory, wanted));
    places.push_back(shown.substr(0, shown.size() - baseName(shown).size()) + wanted);
    for (const std::string& place : places) {
        DirSearch search(place, run.listings);
        std::string found;
        if (search.findFirst(0, found)) return found;
    }
    return {};
}

// The text of the script in `script` with the names file at `namesPath`
// applied, or false after the console was told why not.
bool namedText(std::span<const std::uint8_t> script, const std::string& shown, const std::string& output,
               const std::string& namesPath, RunState& run, std::ostream& console, std::string& text,
               bool& decoded) {
    std::string namesText;
    std::error_code error;
    if (!readWholeFile(namesPath, namesText, error)) {
        reportFileError(console, "Can't open names file", namesPath, error);
        return false;
    }
    const NamesFile names = parseNamesFile(namesText);
    NamedDecompiled named = decompile(run.decoder, script, shown, output, names);
    console << named.decompiled.messages;
    console << formatNamesMessages(displayPath(namesPath), named.messages);
    if (!named.applied) {
        console << "Kovrin -- Names file " << displayPath(namesPath) << " has errors; " << displayPath(output)
                << " is not written.\n";
        return false;
    }
    decoded = named.decompiled.outcome == DecodeOutcome::Decoded;
    text = std::move(named.decompiled.text);
    return true;
}

// One matched file: `found` is the path to open, `shown` its display form,
// `output` the output's path made from it (a name typed at the prompt takes
// its place).
int processMatch(const std::string& found, const std::string& shown, std::string& output,
                 const RunOptions& options, RunState& run, std::istream& input, std::ostream& console) {
    const bool overwriteAll = options.overwriteAll;
    WrittenOutputs& written = run.written;
    using Kind = platform::PathLook::Kind;
    // The output's name is looked at first, then the input is read (and
    // reported after the questions as before). The descriptor it is read
    // through tells its identity, which each look is compared with. Where
    // nothing has the output's name the input cannot be it, and no name is
    // typed at the prompt either (it follows only an existing output): the
    // input's identity is not asked for, one system call less for every new
    // output. An input that cannot be read leaves no output behind, not
    // even an empty one.
    platform::PathLook look = platform::lookAtName(output);
    std::string& bytes = run.inputBytes;
    std::error_code readError;
    platform::FileIdentity inputId;
    const bool read = readWholeFile(found, bytes, readError, look.kind == Kind::Absent ? nullptr : &inputId);
    // Every name the output may get, the one made from the input's and each
    // one typed at the prompt, passes the same checks before it is used.
    for (bool first = true;; first = false) {
        if (!first) look = platform::lookAtName(output);
        // A link, or a look or an input that told nothing, is asked about by
        // name (links followed).
        const bool plain = look.kind != Kind::Unknown && look.kind != Kind::Link;
        const bool same = plain && inputId.known ? look.identity.sameAs(inputId)
                          : look.kind == Kind::Absent ? false
                                                      : isSameFile(found, output);
        if (same) {
            console << "Kovrin -- Output file " << displayPath(output) << " is the input file.\n";
            return 1;
        }
        if (const std::optional<std::string_view> earlier = written.writtenForAnother(output, found, !plain)) {
            console << ("Kovrin -- Output file " + displayPath(output) + " was already written for " +
                        displayPath(*earlier) + ".\n");
            return 1;
        }
        if (overwriteAll) break;
        const bool exists = plain ? look.kind == Kind::Regular || look.kind == Kind::Other : fileExists(output);
        if (!exists) break;
        std::string newName;
        const std::string message = "Output file " + displayPath(output) + " already exists.";
        const char answer = askOverwrite(message, newName, input, console, run.terminal);
        // The question may have waited a long time: the output is looked at
        // again when it is opened.
        look = platform::PathLook{};
        if (answer == 'N') return 0;
        if (answer == 'Y') break;
        // R: relative to the current directory, as typed (lower-cased).
        output = std::move(newName);
    }

    if (!read) {
        reportFileError(console, "Can't open input file", shown, readError);
        return 1;
    }

    const std::span<const std::uint8_t> script(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                               bytes.size());
    // With a names file the text is made whole before the output is opened:
    // a names file with errors leaves no output behind.
    const std::string namesPath = namesFileFor(shown, options, run);
    std::string text;
    bool decoded = false;
    if (!namesPath.empty() && !namedText(script, shown, output, namesPath, run, console, text, decoded)) return 1;

    std::error_code error;
    std::unique_ptr<OutputFile> out = OutputFile::open(output, error, OutputFile::Mode::Text, &look);
    if (!out) {
        reportFileError(console, "Can't open output file", output, error);
        return 1;
    }
    int failed = 0;
    if (namesPath.empty()) {
        failed = run.decoder.decode(script, out->stream(), shown, output, console) == ScriptEnd::Decoded ? 0 : 1;
    } else {
        out->stream() << text;
        failed = decoded ? 0 : 1;
    }
    error = out->commit();
    if (error) {
        // An existing output that the system will not let be replaced (an
        // immutable file, which the one look before cannot tell) is an
        // output the user may not write: it is reported as one that
        // cannot be opened, and stays as it was.
        const bool refused = error == std::errc::operation_not_permitted || error == std::errc::permission_denied;
        reportFileError(console, refused ? "Can't open output file" : "Can't write output file", output, error);
        return 1;
    }
    written.add(output, found);
    return failed;
}

}  // namespace

int processArgument(const std::string& argument, const RunOptions& options, RunState& run,
                    std::istream& input, std::ostream& console) {
    std::string pattern = argument;
    if (baseName(pattern).find('.') == std::string::npos) pattern += ".slc";

    DirSearch search(pattern, run.listings);
    std::string found;
    if (!search.findFirst(0, found)) {
        console << "Kovrin -- No files match " << displayPath(pattern) << ".\n";
        return 1;
    }

    int failed = 0;
    // The names are made in the same strings for every match: a batch of
    // small scripts spent some 1,000 instructions a script on making and
    // freeing them.
    std::string shown;
    std::string output;
    const std::size_t prefixSize = search.prefix().size();
    do {
        shown.assign(found);
        lowercaseInPlace(shown, prefixSize);  // the entry's name, not the directory typed
        if (options.outputDirectory) {
            output = pathInDirectory(*options.outputDirectory,
                                     changeExtension(std::string_view(shown).substr(prefixSize), "slt"));
        } else {
            changeExtension(shown, "slt", output);
        }
        failed |= processMatch(found, shown, output, options, run, input, console);
    } while (search.findNext(found));
    return failed;
}

}  // namespace kovrin
