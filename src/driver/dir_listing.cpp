#include "driver/dir_listing.hpp"

#include <algorithm>
#include <system_error>
#include <tuple>
#include <utility>

#include "driver/name_match.hpp"
#include "platform/file_names.hpp"

namespace kovrin {

namespace fs = std::filesystem;

namespace {

#ifndef _WIN32
unsigned char foldLetter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}
#endif

// The name of a directory entry as the listing keeps it (UTF-8 on Windows,
// see platform/file_names.hpp). Where paths are byte strings it is the tail
// of the entry's path, behind its last slash: taking it so spares
// filename() its parse of the whole path, for every entry.
void entryName(const fs::directory_entry& entry, std::string_view& name, std::string& converted) {
#ifdef _WIN32
    converted = platform::nameFromPath(entry.path().filename());
    name = converted;
#else
    (void)converted;
    const std::string& whole = entry.path().native();
    const std::size_t slash = whole.rfind('/');
    name = std::string_view(whole).substr(slash == std::string::npos ? 0 : slash + 1);
#endif
}

#ifdef _WIN32

// Windows folds every letter, as driver/name_match.hpp says.
std::uint64_t foldedHash(std::string_view name) {
    std::uint64_t h = 0xcbf29ce484222325u;  // FNV-1a, over the folded characters
    for (const char32_t c : foldedName(name)) h = (h ^ c) * 0x100000001b3u;
    return h;
}

bool equalFolded(std::string_view a, std::string_view b) { return foldedName(a) == foldedName(b); }

#else

std::uint64_t foldedHash(std::string_view name) {
    std::uint64_t h = 0xcbf29ce484222325u;  // FNV-1a
    for (const char c : name) h = (h ^ foldLetter(c)) * 0x100000001b3u;
    return h;
}

bool equalFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldLetter(a[i]) != foldLetter(b[i])) return false;
    }
    return true;
}

#endif

}  // namespace

DirectoryListing::DirectoryListing(fs::path directory) : directory_(std::move(directory)) {
    std::error_code ec;
    fs::directory_iterator it(directory_, ec);
    std::string converted;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string_view name;
        entryName(*it, name, converted);
        // Both questions are answered from what the directory reported
        // while it was read, where it reports kinds; a link is followed
        // only when a search matches it.
        std::error_code kindError;
        Kind kind = Kind::Follow;
        if (!it->is_symlink(kindError) && !kindError) {
            const bool regular = it->is_regular_file(kindError);
            kind = kindError ? Kind::Follow : (regular ? Kind::Regular : Kind::Other);
        }
        entries_.push_back({static_cast<std::uint32_t>(names_.size()),
                            static_cast<std::uint32_t>(name.size()), kind});
        names_ += name;
    }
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
    return directory_ / platform::pathFromName(name(entry));
}

void DirectoryListing::lookUp(std::string_view name, std::vector<std::uint32_t>& matches) const {
    if (!indexed_) {
        index_.reserve(entries_.size());
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            index_.push_back({foldedHash(this->name(i)), static_cast<std::uint32_t>(i)});
        }
        std::sort(index_.begin(), index_.end());
        indexed_ = true;
    }
    const std::size_t first = matches.size();
    const std::uint64_t hash = foldedHash(name);
    auto slot = std::lower_bound(index_.begin(), index_.end(), IndexSlot{hash, 0});
    for (; slot != index_.end() && slot->hash == hash; ++slot) {
        if (equalFolded(this->name(slot->entry), name)) matches.push_back(slot->entry);
    }
    std::sort(matches.begin() + static_cast<std::ptrdiff_t>(first), matches.end(),
              [this](std::uint32_t a, std::uint32_t b) { return this->name(a) < this->name(b); });
}

void DirectoryListing::sortByName(std::vector<std::uint32_t>& entries) const {
    std::sort(entries.begin(), entries.end(),
              [this](std::uint32_t a, std::uint32_t b) { return name(a) < name(b); });
}

const DirectoryListing& DirectoryListings::of(const std::string& prefix) {
    auto found = listings_.find(prefix);
    if (found == listings_.end()) {
        found = listings_
                    .emplace(std::piecewise_construct, std::forward_as_tuple(prefix),
                             std::forward_as_tuple(prefix.empty() ? fs::path(".")
                                                                  : platform::pathFromName(prefix)))
                    .first;
    }
    return found->second;
}

}  // namespace kovrin
