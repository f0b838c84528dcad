// Files opened by name for whole reads and writes: a new file is created
// only where nothing has the name (a link, even a dangling one, is not
// followed), what is written is read back to its end, and a failure leaves
// errno telling why.
#include "platform/file_io.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>

#include "support/temp_dir.hpp"

namespace kovrin::platform {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::string readAll(FileHandle& file) {
    std::string bytes;
    char chunk[3];  // smaller than the text: the reads go on to the end
    for (;;) {
        const long long got = file.read(chunk, sizeof chunk);
        EXPECT_GE(got, 0);
        if (got <= 0) return bytes;
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
}

TEST(FileHandle, WritesANewFileAndReadsItBackToItsEnd) {
    const TempDir dir;
    const std::string name = test::utf8String(dir.path() / "new.bin");
    FileHandle out = FileHandle::createNew(name, false);
    ASSERT_TRUE(out.isOpen());
    ASSERT_TRUE(out.writeAll("first\0second", 12));
    ASSERT_TRUE(out.close());
    EXPECT_FALSE(out.isOpen());

    FileHandle in = FileHandle::openForReading(name);
    ASSERT_TRUE(in.isOpen());
#ifndef _WIN32
    EXPECT_TRUE(in.identity().sameAs(lookAt(dir.path() / "new.bin").identity));
#endif
    EXPECT_EQ(readAll(in), std::string("first\0second", 12));
}

TEST(FileHandle, CreatesNothingWhereANameIsTaken) {
    const TempDir dir;
    dir.write("taken.slt", "kept\n");
    errno = 0;
    EXPECT_FALSE(FileHandle::createNew(test::utf8String(dir.path() / "taken.slt"), true).isOpen());
    EXPECT_EQ(errno, EEXIST);
#ifndef _WIN32
    // A dangling link is a name taken too: the file it points at is not made.
    fs::create_symlink("target.slt", dir.path() / "dangling.slt");
    errno = 0;
    EXPECT_FALSE(FileHandle::createNew(test::utf8String(dir.path() / "dangling.slt"), true).isOpen());
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(dir.contents(), (std::map<std::string, std::string>{{"dangling.slt", "-> target.slt"},
                                                                  {"taken.slt", "kept\n"}}));
#else
    EXPECT_EQ(test::readFile(dir.path() / "taken.slt"), "kept\n");
#endif
}

TEST(FileHandle, OpensForWritingFromTheStartAndReportsWhatFails) {
    const TempDir dir;
    const std::string name = test::utf8String(dir.write("old.bin", "a longer old text"));
    FileHandle out = FileHandle::openForWriting(name, false);
    ASSERT_TRUE(out.isOpen());
    ASSERT_TRUE(out.writeAll("new", 3));
    ASSERT_TRUE(out.close());
    EXPECT_EQ(test::readFile(dir.path() / "old.bin"), "new");

    errno = 0;
    EXPECT_FALSE(FileHandle::openForReading(test::utf8String(dir.path() / "absent.bin")).isOpen());
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(renameFile(test::utf8String(dir.path() / "absent.bin"), name), std::errc::no_such_file_or_directory);

    const std::string moved = test::utf8String(dir.path() / "moved.bin");
    EXPECT_FALSE(renameFile(name, moved));
    EXPECT_EQ(test::readFile(dir.path() / "moved.bin"), "new");
    removeFile(moved);
    EXPECT_FALSE(fs::exists(dir.path() / "moved.bin"));
}

}  // namespace
}  // namespace kovrin::platform
