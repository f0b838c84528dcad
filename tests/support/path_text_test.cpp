#include "support/path_text.hpp"

#include <gtest/gtest.h>

namespace kovrin {
namespace {

TEST(Paths, BaseNameTriesBackslashThenSlashThenColon) {
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"host", "host"},
        {"a.b\\host", "host"},
        {"C:\\TEL\\*", "*"},
        {"sub\\dir.v/host", "dir.v/host"},  // a backslash hides later slashes
        {"a/b/c.slc", "c.slc"},
        {"a:b/c", "c"},                      // a slash hides an earlier colon
        {"a/b:c", "b:c"},                    // ... and a later one
        {"c:host", "host"},
        {"dir\\", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(baseName(c.path), c.expected) << c.path;
}

TEST(Paths, DirectoryPrefixEndsAtTheLastSeparatorOfAnyKind) {
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"host.slc", ""},
        {"sub\\dir.v/host", "sub\\dir.v/"},
        {"a/b\\c", "a/b\\"},
        {"c:host", "c:"},
        {"C:\\TEL\\*.slc", "C:\\TEL\\"},
    };
    for (const Case& c : cases) EXPECT_EQ(directoryPrefix(c.path), c.expected) << c.path;
}

TEST(Paths, ChangeExtensionReplacesOrAdds) {
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"host.slc", "host.slt"},
        {"x.a.slc", "x.a.slt"},
        {"x", "x.slt"},
        {"x.", "x.slt"},
        {".slc", ".slt"},
        {"a.b\\host", "a.b\\host.slt"},      // a dot in the directory part does not count
        {"sub.d/x", "sub.d/x.slt"},
        {"c:x", "c:x.slt"},
        {"c:\\tel\\host.slc", "c:\\tel\\host.slt"},
        {"", ".slt"},
    };
    for (const Case& c : cases) EXPECT_EQ(changeExtension(c.path, "slt"), c.expected) << c.path;
}

TEST(Paths, LowercaseTouchesOnlyAsciiLetters) {
    std::string text = "C:\\TEL\\Host_1.SLC@[`\xC4\xE4Z";
    lowercaseInPlace(text);
    EXPECT_EQ(text, "c:\\tel\\host_1.slc@[`\xC4\xE4z");
}

TEST(Paths, TrimRightCutsTrailingWhiteSpaceOnly) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"name", "name"},
        {"  name \t\r\n", "  name"},
        {"a b\v\f", "a b"},
        {" \t\n\v\f\r", ""},
        {"", ""},
        {"x\xA0", "x\xA0"},  // only the six ASCII white-space characters count
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        trimRight(text);
        EXPECT_EQ(text, c.expected) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace kovrin
