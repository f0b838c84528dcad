#include "driver/dir_listing.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

namespace kovrin {

namespace fs = std::filesystem;

namespace {

unsigned char foldLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Byte order of the names with A to Z folded to a to z.
int compareFolded(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = foldLetter(static_cast<unsigned char>(a[i]));
        const unsigned char y = foldLetter(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

DirectoryListing::DirectoryListing(fs::path directory) : directory_(std::move(directory)) {
    std::error_code ec;
    fs::directory_iterator it(directory_, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string entryName;
        try {
            entryName = it->path().filename().string();
        } catch (...) {
            continue;  // a name this platform cannot express as bytes
        }
        // Both questions are answered from what the directory reported
        // while it was read, where it reports kinds; a link is followed
        // only when a search matches it.
        std::error_code kindError;
        Kind kind = Kind::Follow;
        if (!it->is_symlink(kindError) && !kindError) {
            const bool regular = it->is_regular_file(kindError);
            kind = kindError ? Kind::Follow : (regular ? Kind::Regular : Kind::Other);
        }
        entries_.push_back({std::move(entryName), kind});
    }
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
}

bool DirectoryListing::isRegularFile(std::size_t entry) const {
    switch (entries_[entry].kind) {
    case Kind::Regular:
        return true;
    case Kind::Other:
        return false;
    case Kind::Follow:
        break;
    }
    std::error_code ec;
    const fs::file_status status = fs::status(path(entry), ec);
    return !ec && status.type() == fs::file_type::regular;
}

fs::path DirectoryListing::path(std::size_t entry) const {
    return directory_ / entries_[entry].name;
}

void DirectoryListing::lookUp(std::string_view name, std::vector<std::uint32_t>& matches) const {
    if (folded_.size() != entries_.size()) {
        folded_.resize(entries_.size());
        for (std::size_t i = 0; i < entries_.size(); ++i) folded_[i] = static_cast<std::uint32_t>(i);
        // A stable sort keeps names that fold alike in byte order.
        std::stable_sort(folded_.begin(), folded_.end(), [this](std::uint32_t a, std::uint32_t b) {
            return compareFolded(entries_[a].name, entries_[b].name) < 0;
        });
    }
    auto first = std::lower_bound(folded_.begin(), folded_.end(), name,
                                  [this](std::uint32_t entry, std::string_view key) {
                                      return compareFolded(entries_[entry].name, key) < 0;
                                  });
    for (; first != folded_.end() && compareFolded(entries_[*first].name, name) == 0; ++first) {
        matches.push_back(*first);
    }
}

const DirectoryListing& DirectoryListings::of(const std::string& prefix) {
    auto found = listings_.find(prefix);
    if (found == listings_.end()) {
        found = listings_.try_emplace(prefix, prefix.empty() ? fs::path(".") : fs::path(prefix)).first;
    }
    return found->second;
}

}  // namespace kovrin
