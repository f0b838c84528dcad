// DirectoryListing: the entries of one directory, read once and kept for the
// run; DirectoryListings: the listings of one run, one per directory prefix.
//
// A run may search one directory for every one of thousands of arguments:
// the shell's expansion of *.slc names each file on its own. Reading the
// directory again for each argument made such a run quadratic (one literal
// name in a directory of 20,000 entries cost some 60 million instructions,
// nearly all of them in the scan). So a directory is read at its first use,
// its names kept in ascending byte order with the kind of each entry as the
// directory reports it, and every later search of it in the same run uses
// that listing: a file written or removed in between is not seen.
//
// A name without wildcards is a lookup: an index of the entries ordered by
// their names with the letters A to Z folded to lower case (the only folding
// the search knows) finds every spelling of it, in byte order, by binary
// search. The index is a sorted vector of entry numbers rather than a hash
// map: equal folded names lie side by side already in byte order, and it
// costs four bytes an entry and one allocation, made at the first lookup. A
// pattern walks the names. Neither asks the file system anything: the kind
// of most entries comes with the directory itself, and only a symbolic link
// (or an entry of a file system that does not report kinds) is followed, by
// isRegularFile, for the entries a search has matched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kovrin {

class DirectoryListing {
public:
    // Reads `directory`. A directory that cannot be read lists no entries.
    explicit DirectoryListing(std::filesystem::path directory);

    std::size_t size() const { return entries_.size(); }
    // The entry's name exactly as the directory holds it.
    const std::string& name(std::size_t entry) const { return entries_[entry].name; }
    // True when the entry is a regular file, or a symbolic link to one.
    bool isRegularFile(std::size_t entry) const;
    // The entry's path: the directory as given joined with its name.
    std::filesystem::path path(std::size_t entry) const;

    // Appends to `matches` the numbers of the entries whose names equal
    // `name` with the letters A to Z folded, in byte order of the names.
    void lookUp(std::string_view name, std::vector<std::uint32_t>& matches) const;

private:
    enum class Kind : std::uint8_t { Regular, Other, Follow };
    struct Entry {
        std::string name;
        Kind kind;
    };

    std::filesystem::path directory_;
    std::vector<Entry> entries_;
    // Entry numbers in order of the folded names, ties in byte order; made
    // at the first lookup.
    mutable std::vector<std::uint32_t> folded_;
};

class DirectoryListings {
public:
    // The listing of the directory that `prefix` (a directory part as the
    // user wrote it, up to its last separator; empty for the current
    // directory) names, read at the first call with that prefix.
    const DirectoryListing& of(const std::string& prefix);

private:
    std::map<std::string, DirectoryListing, std::less<>> listings_;
};

}  // namespace kovrin
