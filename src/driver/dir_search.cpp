#include "driver/dir_search.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "driver/paths.hpp"
#include "driver/wildcard.hpp"

namespace kovrin {

namespace fs = std::filesystem;

namespace {

std::uint16_t attributesOf(const fs::directory_entry& entry) {
    std::error_code ec;
    fs::perms p = entry.status(ec).permissions();
    if (ec) return 0;
    constexpr fs::perms anyWrite = fs::perms::owner_write | fs::perms::group_write |
                                   fs::perms::others_write;
    return (p & anyWrite) == fs::perms::none ? kAttrReadOnly : 0;
}

}  // namespace

DirSearch::DirSearch(std::string pattern)
    : pattern_(std::move(pattern)), prefix_(directoryPrefix(pattern_)) {}

bool DirSearch::findFirst(std::uint16_t requiredAttributes, std::string& name) {
    requiredAttributes_ = requiredAttributes;
    entries_.clear();
    next_ = 0;
    name.clear();

    const std::string last = pattern_.substr(prefix_.size());
    const bool hiddenWanted = !last.empty() && last.front() == '.';
    const fs::path directory = prefix_.empty() ? fs::path(".") : fs::path(prefix_);

    std::error_code ec;
    fs::directory_iterator it(directory, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string entryName;
        try {
            entryName = it->path().filename().string();
        } catch (...) {
            continue;  // a name this platform cannot express as bytes
        }
        if (!hiddenWanted && !entryName.empty() && entryName.front() == '.') continue;
        if (!wildcardMatch(last, entryName)) continue;
        std::error_code kindError;
        if (!it->is_regular_file(kindError) || kindError) continue;
        entries_.push_back({std::move(entryName), attributesOf(*it)});
    }
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return findNext(name);
}

bool DirSearch::findNext(std::string& name) {
    name.clear();
    while (next_ < entries_.size()) {
        const Entry& entry = entries_[next_++];
        if ((entry.attributes & requiredAttributes_) == requiredAttributes_) {
            name = prefix_ + entry.name;
            return true;
        }
    }
    return false;
}

}  // namespace kovrin
