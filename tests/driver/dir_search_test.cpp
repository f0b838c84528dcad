#include "driver/dir_search.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "support/temp_dir.hpp"

namespace kovrin {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::vector<std::string> allMatches(const std::string& pattern, std::uint16_t mask = 0) {
    DirSearch search(pattern);
    std::vector<std::string> names;
    std::string name = "stale";
    for (bool found = search.findFirst(mask, name); found; found = search.findNext(name)) {
        names.push_back(name);
    }
    EXPECT_EQ(name, "");  // an ended search leaves the name empty
    return names;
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

TEST_F(DirSearchTest, ADirectoryIsReadWhenTheSearchStarts) {
    DirSearch search(root + "*.txt");
    std::string name;
    ASSERT_TRUE(search.findFirst(0, name));
    EXPECT_EQ(name, root + "c.txt");
    dir.write("d.txt", "late");
    EXPECT_FALSE(search.findNext(name));
}

}  // namespace
}  // namespace kovrin
