#include "driver/dir_search.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

#include "driver/paths.hpp"
#include "driver/wildcard.hpp"
#include "support/temp_dir.hpp"

namespace kovrin {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::vector<std::string> allMatches(DirectoryListings& listings, const std::string& pattern,
                                    std::uint16_t mask = 0) {
    DirSearch search(pattern, listings);
    std::vector<std::string> names;
    std::string name = "stale";
    for (bool found = search.findFirst(mask, name); found; found = search.findNext(name)) {
        names.push_back(name);
    }
    EXPECT_EQ(name, "");  // an ended search leaves the name empty
    return names;
}

// A search of a directory read afresh.
std::vector<std::string> allMatches(const std::string& pattern, std::uint16_t mask = 0) {
    DirectoryListings listings;
    return allMatches(listings, pattern, mask);
}

class DirSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* file : {"b.slc", "A.SLC", "a2.slc", ".hidden.slc", "c.txt", "\xE4.slc"}) {
            dir.write(file, "x");
        }
        dir.makeDirectory("d.slc");
        fs::create_symlink("b.slc", dir.path() / "link.slc");
        fs::create_symlink("nowhere", dir.path() / "dead.slc");
        fs::create_symlink("d.slc", dir.path() / "dirlink.slc");
        ASSERT_EQ(mkfifo((dir.path() / "fifo.slc").c_str(), 0644), 0);
        root = dir.path().string() + "/";
    }

    TempDir dir;
    std::string root;
};

TEST_F(DirSearchTest, YieldsRegularFilesInByteOrderBehindThePrefixAsWritten) {
    // A directory, a fifo, a dangling link and a link to a directory never
    // match; a link to a file does. Upper case sorts before lower case and
    // bytes above 0x7F after both.
    EXPECT_EQ(allMatches(root + "*.slc"),
              (std::vector<std::string>{root + "A.SLC", root + "a2.slc", root + "b.slc",
                                        root + "link.slc", root + "\xE4.slc"}));
    EXPECT_EQ(allMatches(root + "./?.SLC"),
              (std::vector<std::string>{root + "./A.SLC", root + "./b.slc", root + "./\xE4.slc"}));
}

TEST_F(DirSearchTest, StarDotStarMatchesEveryVisibleName) {
    EXPECT_EQ(allMatches(root + "*.*"),
              (std::vector<std::string>{root + "A.SLC", root + "a2.slc", root + "b.slc",
                                        root + "c.txt", root + "link.slc", root + "\xE4.slc"}));
}

TEST_F(DirSearchTest, DotNamesOnlyForAPatternThatBeginsWithADot) {
    EXPECT_EQ(allMatches(root + "*hidden*"), std::vector<std::string>{});
    EXPECT_EQ(allMatches(root + ".*"), std::vector<std::string>{root + ".hidden.slc"});
}

TEST_F(DirSearchTest, AMaskYieldsOnlyFilesWithEveryBit) {
    fs::permissions(dir.path() / "c.txt", fs::perms(0444));
    EXPECT_EQ(allMatches(root + "*.*", kAttrReadOnly), std::vector<std::string>{root + "c.txt"});
}

TEST_F(DirSearchTest, MissingDirectoryOrNoMatchFindsNothing) {
    EXPECT_EQ(allMatches(root + "nothere/*.*"), std::vector<std::string>{});
    EXPECT_EQ(allMatches(root + "b.slc/*.*"), std::vector<std::string>{});
    EXPECT_EQ(allMatches(root + "zz*"), std::vector<std::string>{});
}

TEST_F(DirSearchTest, ANameWithoutWildcardsFindsEverySpellingOfIt) {
    dir.write("a.slc", "x");
    struct Case {
        const char* name;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {"a.slc", {"A.SLC", "a.slc"}},
        {"A.Slc", {"A.SLC", "a.slc"}},
        {"B.SLC", {"b.slc"}},
        {"link.slc", {"link.slc"}},
        {".HIDDEN.slc", {".hidden.slc"}},
        {"\xE4.SLC", {"\xE4.slc"}},
        {"\xC4.slc", {}},  // only A to Z fold
        {"b.sl", {}},
        {"b.slcx", {}},
        {"d.slc", {}},
        {"dead.slc", {}},
        {"dirlink.slc", {}},
        {"fifo.slc", {}},
    };
    DirectoryListings listings;  // one listing serves every lookup
    for (const Case& c : cases) {
        std::vector<std::string> expected;
        for (const std::string& name : c.found) expected.push_back(root + name);
        EXPECT_EQ(allMatches(listings, root + c.name), expected) << c.name;
    }
}

TEST_F(DirSearchTest, ADirectoryIsReadAtItsFirstSearchInTheRun) {
    DirectoryListings listings;
    DirSearch search(root + "*.txt", listings);
    std::string name;
    ASSERT_TRUE(search.findFirst(0, name));
    EXPECT_EQ(name, root + "c.txt");
    dir.write("d.txt", "late");
    fs::remove(dir.path() / "b.slc");
    EXPECT_FALSE(search.findNext(name));
    EXPECT_EQ(allMatches(listings, root + "*.txt"), std::vector<std::string>{root + "c.txt"});
    EXPECT_EQ(allMatches(listings, root + "d.txt"), std::vector<std::string>{});
    // The listing keeps its names and the kinds the directory reported, so
    // the removed file is still found (opening it will fail); a link is
    // followed at each search, and one whose file is gone no longer matches.
    EXPECT_EQ(allMatches(listings, root + "b.slc"), std::vector<std::string>{root + "b.slc"});
    EXPECT_EQ(allMatches(listings, root + "link.slc"), std::vector<std::string>{});
    // Another spelling of the directory is another listing.
    EXPECT_EQ(allMatches(listings, root + "./d.txt"), std::vector<std::string>{root + "./d.txt"});
    EXPECT_EQ(allMatches(root + "*.txt"),
              (std::vector<std::string>{root + "c.txt", root + "d.txt"}));
}

// The search as it was first written, reading the directory for every
// pattern and asking the kind of every matching entry: the yardstick of the
// kept listings.
std::vector<std::string> rescan(const std::string& pattern) {
    const std::string prefix = directoryPrefix(pattern);
    const std::string last = pattern.substr(prefix.size());
    const bool hiddenWanted = !last.empty() && last.front() == '.';
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(prefix.empty() ? "." : prefix, ec);
         !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!hiddenWanted && name.front() == '.') continue;
        std::error_code kindError;
        if (wildcardMatch(last, name) && fs::is_regular_file(it->path(), kindError)) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    for (std::string& name : names) name = prefix + name;
    return names;
}

// Generated directories of names that differ in letter case, dots and
// length, holding files, directories and links of every kind; patterns are
// names of the directory with their case changed or parts of them turned
// into wildcards, and names that are not there. One set of listings serves
// every pattern of a round, in two directories taken in turn, and must find
// what a fresh scan finds.
TEST(DirSearchListings, GeneratedDirectoriesMatchAPlainRescan) {
    const std::string alphabet = "aAbB.x\x7F\xC3\xA4";
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 rng(seed);
        auto randomName = [&](std::size_t maxLength) {
            std::string name;
            const std::size_t length = 1 + rng() % maxLength;
            while (name.size() < length) name += alphabet[rng() % alphabet.size()];
            return name;
        };
        TempDir dir;
        dir.makeDirectory("sub");
        const std::string prefixes[] = {dir.path().string() + "/", dir.path().string() + "/sub/"};
        std::vector<std::string> names;
        for (const std::string& prefix : prefixes) {
            for (int i = 0; i < 300; ++i) {
                const std::string name = randomName(5);
                if (name == "." || name == "..") continue;
                const fs::path path = prefix + name;
                std::error_code ec;
                if (fs::symlink_status(path, ec).type() != fs::file_type::not_found) continue;
                const unsigned kind = rng() % 10;
                if (kind < 6) {
                    dir.write(path.lexically_relative(dir.path()).string(), "x");
                } else if (kind < 7) {
                    fs::create_directory(path, ec);
                } else {
                    // A link to a directory, to one of the names made so
                    // far (whatever it is, if anything), or to nothing.
                    std::string target = "missing";
                    if (kind == 7) target = "../sub";
                    if (kind == 8 && !names.empty()) target = names[rng() % names.size()];
                    fs::create_symlink(target, path, ec);
                }
                names.push_back(name);
            }
        }
        DirectoryListings listings;
        for (int i = 0; i < 400; ++i) {
            std::string last = rng() % 5 == 0 ? randomName(6) : names[rng() % names.size()];
            for (char& c : last) {
                const unsigned change = rng() % 12;
                if (c >= 'a' && c <= 'z' && change < 4) c = static_cast<char>(c - 'a' + 'A');
                if (c >= 'A' && c <= 'Z' && change < 4) c = static_cast<char>(c - 'A' + 'a');
                if (change == 5) c = '?';
                if (change == 6) c = '*';
            }
            if (rng() % 20 == 0) last = "*.*";
            const std::string pattern = prefixes[i % 2] + last;
            ASSERT_EQ(allMatches(listings, pattern), rescan(pattern)) << "seed " << seed << ": " << pattern;
        }
    }
}

}  // namespace
}  // namespace kovrin
