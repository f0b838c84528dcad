#include "shell/written_outputs.hpp"

#include <filesystem>
#include <system_error>

#include "platform/file_names.hpp"
#include "shell/file_checks.hpp"
#include "shell/name_match.hpp"
#include "support/path_text.hpp"

namespace kovrin {

namespace {

namespace fs = std::filesystem;

// The name of the file a path leads to, folded as the file system folds
// names: the path's own name, or, when it is a symbolic link, the name at
// the end of its links (links among the directories do not change the name).
std::string outputKey(const std::string& path, bool mayBeLink = true) {
    if (!mayBeLink) return nameKey(path.substr(directoryPrefix(path).size()));
    std::error_code ec;
    fs::path at = platform::pathFromName(path);
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(at, ec)); ++hops) {
        const fs::path to = fs::read_symlink(at, ec);
        if (ec) break;
        at = to.is_absolute() ? to : at.parent_path() / to;
    }
    return nameKey(at == platform::pathFromName(path) ? path.substr(directoryPrefix(path).size())
                                                      : platform::nameFromPath(at.filename()));
}

}  // namespace

const std::string* WrittenOutputs::writtenForAnother(const std::string& output, const std::string& input,
                                                     bool mayBeLink) const {
    lastOutput_ = output;
    lastKey_ = outputKey(output, mayBeLink);
    auto [it, end] = byName_.equal_range(lastKey_);
    for (; it != end; ++it) {
        const Entry& entry = it->second;
        if (!isSameFile(output, entry.output)) continue;
        return isSameFile(input, entry.input) ? nullptr : &entry.input;
    }
    return nullptr;
}

void WrittenOutputs::add(const std::string& output, const std::string& input) {
    byName_.emplace(output == lastOutput_ ? lastKey_ : outputKey(output), Entry{output, input});
}

}  // namespace kovrin
