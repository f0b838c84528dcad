#include "shell/file_arguments.hpp"

#include <system_error>

#include "shell/dir_search.hpp"
#include "shell/whole_file.hpp"

namespace kovrin::shell {

std::vector<FileArgument> fileArguments(const std::vector<std::string>& names, bool searchPatterns) {
    std::vector<FileArgument> files;
    DirectoryListings listings;
    for (const std::string& name : names) {
        if (!searchPatterns || name.find_first_of("*?") == std::string::npos) {
            files.push_back({name, false});
            continue;
        }
        DirSearch search(name, listings);
        std::string found;
        if (!search.findFirst(0, found)) {
            files.push_back({name, true});
            continue;
        }
        do {
            files.push_back({found, false});
        } while (search.findNext(found));
    }
    return files;
}

namespace {

template <typename Bytes, typename... Identity>
bool readArgument(const FileArgument& file, Bytes& bytes, std::string& reason, Identity... identity) {
    if (file.unmatched) {
        reason = "no files match";
        return false;
    }
    std::error_code error;
    if (readWholeFile(file.path, bytes, error, identity...)) return true;
    reason = error.message();
    return false;
}

}  // namespace

bool readFileArgument(const FileArgument& file, std::vector<std::uint8_t>& bytes, std::string& reason) {
    return readArgument(file, bytes, reason);
}

bool readFileArgument(const FileArgument& file, std::string& text, std::string& reason,
                      platform::FileIdentity* identity) {
    return readArgument(file, text, reason, identity);
}

}  // namespace kovrin::shell
