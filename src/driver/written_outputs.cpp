#include "driver/written_outputs.hpp"

#include <filesystem>
#include <system_error>

#include "driver/file_checks.hpp"
#include "driver/paths.hpp"

namespace kovrin {

namespace {

// The name of the file a path leads to, links followed, in lower case.
std::string nameKey(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
    std::string name = ec ? path.substr(directoryPrefix(path).size()) : resolved.filename().string();
    lowercaseInPlace(name);
    return name;
}

}  // namespace

const std::string* WrittenOutputs::writtenForAnother(const std::string& output,
                                                     const std::string& input) const {
    auto [it, end] = byName_.equal_range(nameKey(output));
    for (; it != end; ++it) {
        const Entry& entry = it->second;
        if (!isSameFile(output, entry.output)) continue;
        return isSameFile(input, entry.input) ? nullptr : &entry.input;
    }
    return nullptr;
}

void WrittenOutputs::add(const std::string& output, const std::string& input) {
    byName_.emplace(nameKey(output), Entry{output, input});
}

}  // namespace kovrin
