#include "driver/process_argument.hpp"

#include <fstream>

#include "driver/dir_search.hpp"
#include "driver/file_checks.hpp"
#include "driver/paths.hpp"
#include "driver/prompt.hpp"
#include "script/script_decoder.hpp"
#include "support/display_path.hpp"

namespace kovrin {

namespace {

// One matched file: `found` is the path to open, `shown` its display form.
int processMatch(const std::string& found, const std::string& shown, bool overwriteAll,
                 std::istream& input, std::ostream& console) {
    std::string output = changeExtension(shown, "slt");

    auto refuseSelf = [&]() {
        if (!isSameFile(found, output)) return false;
        console << "Kovrin -- Output file " << displayPath(output) << " is the input file.\n";
        return true;
    };
    if (refuseSelf()) return 1;

    if (!overwriteAll && fileExists(output)) {
        std::string newName;
        const std::string message = "Output file " + displayPath(output) + " already exists.";
        switch (askOverwrite(message, newName, input, console)) {
        case 'N':
            return 0;
        case 'R':
            // Taken as typed: relative to the current directory, and
            // replaced without a further question if it exists.
            output = newName;
            if (refuseSelf()) return 1;
            break;
        default:
            break;
        }
    }

    // An input that cannot be opened leaves no output behind, not even an
    // empty one.
    std::ifstream in(found, std::ios::binary);
    if (!in.is_open()) {
        console << "Kovrin -- Can't open input file " << displayPath(shown) << ".\n";
        return 1;
    }

    std::ofstream out(output);  // text mode: the platform's line endings
    if (!out.is_open()) {
        console << "Kovrin -- Can't open output file " << displayPath(output) << ".\n";
        return 1;
    }

    int failed = decodeScript(in, out, shown, output, console);
    out.close();
    if (out.fail()) {
        console << "Kovrin -- Can't write output file " << displayPath(output) << ".\n";
        failed = 1;
    }
    return failed;
}

}  // namespace

int processArgument(const std::string& argument, bool overwriteAll, DirectoryListings& listings,
                    std::istream& input, std::ostream& console) {
    std::string pattern = argument;
    if (baseName(pattern).find('.') == std::string::npos) pattern += ".slc";

    DirSearch search(pattern, listings);
    std::string found;
    if (!search.findFirst(0, found)) {
        console << "Kovrin -- No files match " << displayPath(pattern) << ".\n";
        return 1;
    }

    int failed = 0;
    do {
        std::string entryName = found.substr(search.prefix().size());
        lowercaseInPlace(entryName);
        failed |= processMatch(found, search.prefix() + entryName, overwriteAll, input, console);
    } while (search.findNext(found));
    return failed;
}

}  // namespace kovrin
