// The directory reader against what is in the directory: every entry but
// "." and "..", each once, with the kind it is (a link as a link, whatever
// it points to), names beyond ASCII in the tools' form, and nothing at all
// for a directory that is not there or is a file.
#include "platform/directory_reader.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include "support/temp_dir.hpp"

namespace kovrin::platform {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

const char* kindName(EntryKind kind) {
    switch (kind) {
    case EntryKind::Regular:
        return "file";
    case EntryKind::Other:
        return "other";
    case EntryKind::Link:
        return "link";
    }
    return "?";
}

// name -> kind; a name yielded twice shows as "twice".
std::map<std::string, std::string> readAll(const fs::path& directory) {
    std::map<std::string, std::string> found;
    DirectoryReader reader(directory);
    std::string_view name;
    EntryKind kind;
    while (reader.next(name, kind)) {
        auto [slot, fresh] = found.emplace(std::string(name), kindName(kind));
        if (!fresh) slot->second = "twice";
    }
    return found;
}

TEST(DirectoryReader, YieldsEveryEntryOnceWithItsKind) {
    TempDir dir;
    dir.write("a.slc", "x");
    dir.write(".hidden", "x");
    dir.write("caf\xC3\xA9.slc", "x");  // café
    dir.write("\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB", "x");  // файл
    dir.write("sub/inner.slc", "x");
    dir.makeDirectory("empty");
    std::map<std::string, std::string> expected = {
        {".hidden", "file"},  {"a.slc", "file"}, {"caf\xC3\xA9.slc", "file"},
        {"empty", "other"},   {"sub", "other"},  {"\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB", "file"},
    };
#ifndef _WIN32
    fs::create_symlink("a.slc", dir.path() / "to-file");
    fs::create_symlink("sub", dir.path() / "to-dir");
    fs::create_symlink("missing", dir.path() / "to-nothing");
    expected["to-file"] = "link";
    expected["to-dir"] = "link";
    expected["to-nothing"] = "link";
#endif
    // With a separator after the directory's name and without one.
    EXPECT_EQ(readAll(dir.path()), expected);
    EXPECT_EQ(readAll(test::utf8Path(test::utf8String(dir.path()) + "/")), expected);
    EXPECT_EQ(readAll(dir.path() / "sub"), (std::map<std::string, std::string>{{"inner.slc", "file"}}));
    EXPECT_EQ(readAll(dir.path() / "empty"), (std::map<std::string, std::string>{}));
    EXPECT_EQ(readAll(dir.path() / "missing"), (std::map<std::string, std::string>{}));
    EXPECT_EQ(readAll(dir.path() / "a.slc"), (std::map<std::string, std::string>{}));
}

// More entries than one read of the directory returns (a few kilobytes of
// names on POSIX, a large fetch on Windows), in whatever order they come.
TEST(DirectoryReader, ADirectoryOfManyEntries) {
    TempDir dir;
    std::map<std::string, std::string> expected;
    for (int i = 0; i < 1200; ++i) {
        const std::string name = "script-" + std::to_string(i) + ".slc";
        dir.write(name, "");
        expected[name] = "file";
    }
    EXPECT_EQ(readAll(dir.path()), expected);
}

}  // namespace
}  // namespace kovrin::platform
