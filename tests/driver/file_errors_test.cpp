// Files that cannot be read or written, and outputs that would destroy the
// input.
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "driver/expected_text.hpp"
#include "support/temp_dir.hpp"
#include "support/tool_run.hpp"

namespace kovrin::test {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

TEST(FileErrors, AnUnreadableInputCreatesAndEmptiesNothing) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no permission bits to make a file unreadable; "
                    "AnInputHeldOpenCreatesAndEmptiesNothing covers it there";
#else
    TempDir dir;
    fs::permissions(dir.path(), fs::perms(0777));  // open to the unprivileged run
    fs::permissions(dir.write("a.slc", tinyScript()), fs::perms::none);
    // The old output stays writable for everyone, so that its survival comes from the order of the
    // tool's steps and not from a refused write.
    fs::permissions(dir.write("a.slt", "old\n"), fs::perms(0666));
    dir.write("b.slc", tinyScript());
    fs::permissions(dir.write("c.slc", tinyScript()), fs::perms::none);

    // The question about the existing a.slt comes first, as for any match;
    // the answer Y then meets an input that cannot be read, and a.slt stays
    // as it was.
    ToolResult r = runTool(dir.path(), {"*"}, "y\ny\n", true);
    // Root reads files whatever their permission bits say, so with its privileges kept the tool
    // would open a.slc and the expectations below would not apply.
    if (r.privilegesKept) GTEST_SKIP() << "cannot run the tool without root's privileges here";
    // Only a.slc has an output already there, so just one question is expected and the second y of
    // the input stays unread.
    EXPECT_EQ(r.err, console("-- Output file a.slt already exists.\n"
                             "-- Overwrite the file ([Y]es, [N]o, [R]ename)? "
                             "Kovrin -- Can't open input file a.slc: Permission denied.\n" +
                                 decodedLines("b.slc", "b.slt") +
                                 "Kovrin -- Can't open input file c.slc: Permission denied.\n",
                             true));
    EXPECT_EQ(r.out, "");
    // One failed file is enough for status 1, even though b.slc was decoded.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(dir.contents(), (Files{{"a.slc", tinyScript()},
                                     {"a.slt", "old\n"},
                                     {"b.slc", tinyScript()},
                                     {"b.slt", tinySource("b.slc")},
                                     {"c.slc", tinyScript()}}));
#endif
}

#ifdef _WIN32
// Windows' counterpart of an unreadable file: one that another program holds
// open without sharing it cannot be opened, for reading or for writing.
class HeldOpen {
public:
    // The share mode of 0 is what makes other opens fail for as long as this handle lives.
    explicit HeldOpen(const fs::path& file)
        : handle_(CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~HeldOpen() {
        // CreateFileW reports failure with INVALID_HANDLE_VALUE, not with null, so this is the
        // value to test before closing.
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    // A copy would close the same handle a second time.
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;
    bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

TEST(FileErrors, AnInputHeldOpenCreatesAndEmptiesNothing) {
    TempDir dir;
    dir.write("a.slc", tinyScript());
    dir.write("a.slt", "old\n");
    dir.write("b.slc", tinyScript());
    dir.write("c.slc", tinyScript());
    // Declared outside the block so that the result outlives the two holders: their handles must
    // be closed before dir.contents() looks at the files.
    ToolResult r;
    {
        HeldOpen a(dir.path() / "a.slc");
        HeldOpen c(dir.path() / "c.slc");
        // If either file were not really held, the tool could open it and the run would not
        // exercise the failure.
        ASSERT_TRUE(a.held() && c.held());
        r = runTool(dir.path(), {"*"}, "y\ny\n");
    }
    // A file held open elsewhere is expected to give the same words as a POSIX permission failure,
    // so the text matches the test above.
    EXPECT_EQ(r.err, console("-- Output file a.slt already exists.\n"
                             "-- Overwrite the file ([Y]es, [N]o, [R]ename)? "
                             "Kovrin -- Can't open input file a.slc: Permission denied.\n" +
                                 decodedLines("b.slc", "b.slt") +
                                 "Kovrin -- Can't open input file c.slc: Permission denied.\n",
                             true));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(dir.contents(), (Files{{"a.slc", tinyScript()},
                                     {"a.slt", "old\n"},
                                     {"b.slc", tinyScript()},
                                     {"b.slt", tinySource("b.slc")},
                                     {"c.slc", tinyScript()}}));
}
#endif

// Input and output names coincide here, since the output takes the ending .slt that the input
// already has. The three cases reach the file by its plain name, with an option before it, and
// through a pattern.
TEST(FileErrors, AnInputNamedSltIsNeverItsOwnOutput) {
    const std::vector<std::string> cases[] = {{"x.slt"}, {"-o", "x.slt"}, {"*.*"}};
    for (const auto& args : cases) {
        TempDir dir;
        dir.write("x.slt", tinyScript());
        // A y is waiting on the input, but the expected text holds no overwrite question: the
        // refusal comes first, and no answer can override it.
        ToolResult r = runTool(dir.path(), args, "y\n");
        EXPECT_EQ(r.err, console("Kovrin -- Output file x.slt is the input file.\n", true))
            << args.back();
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(dir.contents(), (Files{{"x.slt", tinyScript()}}));
    }
}

// Comparing names can't settle these cases: two different names may lead to one file, and two
// names that differ only in letter case may be one file or two, depending on the file system.
TEST(FileErrors, TheInputIsRecognisedByIdentityNotByName) {
#ifndef _WIN32
    {   // a link under the output's name leads to the input itself
        TempDir dir;
        dir.write("k.slc", tinyScript());
        fs::create_symlink("k.slc", dir.path() / "k.slt");
        ToolResult r = runTool(dir.path(), {"-o", "k"}, "");
        EXPECT_EQ(r.err, console("Kovrin -- Output file k.slt is the input file.\n", true));
        EXPECT_EQ(r.status, 1);
        // The link is listed by its target, so this also shows that k.slt is still a link and was
        // not replaced by a regular file.
        EXPECT_EQ(dir.contents(), (Files{{"k.slc", tinyScript()}, {"k.slt", "-> k.slc"}}));
    }
#endif
    {   // so is a second hard link
        TempDir dir;
        dir.write("k.slc", tinyScript());
        // Unlike a symbolic link, a hard link has no target to follow; both names are equal
        // entries for the same file.
        fs::create_hard_link(dir.path() / "k.slc", dir.path() / "k.slt");
        ToolResult r = runTool(dir.path(), {"-o", "k"}, "");
        EXPECT_EQ(r.err, console("Kovrin -- Output file k.slt is the input file.\n", true));
        EXPECT_EQ(r.status, 1);
        // Reading one name is enough, because both share their data: emptying k.slt would have
        // emptied k.slc.
        EXPECT_EQ(readFile(dir.path() / "k.slc"), tinyScript());
    }
    {   // where letter case tells names apart, X.SLT found as x.slt is another
        // file; where it does not (Windows), x.slt is X.SLT itself
        TempDir dir;
        dir.write("X.SLT", tinyScript());
        ToolResult r = runTool(dir.path(), {"x.slt"}, "");
#ifdef _WIN32
        EXPECT_EQ(r.err, console("Kovrin -- Output file x.slt is the input file.\n", true));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(dir.contents(), (Files{{"X.SLT", tinyScript()}}));
#else
        // Both lines show the name as x.slt although the file read is X.SLT. No question is
        // expected either, as no x.slt exists before the run.
        EXPECT_EQ(r.err, console(decodedLines("x.slt", "x.slt"), false));
        EXPECT_EQ(r.status, 0);
        // Two separate entries remain, the input unchanged and the new source beside it.
        EXPECT_EQ(dir.contents(), (Files{{"X.SLT", tinyScript()}, {"x.slt", tinySource("x.slt")}}));
#endif
    }
}

TEST(FileErrors, AnOutputThatCannotBeOpened) {
    TempDir dir;
    dir.write("k.slc", tinyScript());
    // A directory occupies the output's name, so opening it for writing must fail. The input is
    // empty and no overwrite question is expected.
    dir.makeDirectory("k.slt");
    ToolResult r = runTool(dir.path(), {"k"}, "");
    EXPECT_EQ(r.err, console("Kovrin -- Can't open output file k.slt: Is a directory.\n", true));
    EXPECT_EQ(r.status, 1);
    // The directory appears under its name with a slash and with empty contents, so it is still
    // there and nothing was put inside.
    EXPECT_EQ(dir.contents(), (Files{{"k.slc", tinyScript()}, {"k.slt/", ""}}));
}

TEST(FileErrors, AnOutputThatCannotBeWrittenCompletely) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no device that is always full";
#else
    // This device accepts being opened but fails every write for lack of space, which lets the
    // test reach an error that comes after a successful open.
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
    TempDir dir;
    dir.write("k.slc", tinyScript());
    // The existing file is there to bring up the question, whose rename answer leads the output to
    // the device.
    dir.write("k.slt", "old\n");
    // The answers are used in turn: r asks for a new name, /dev/full is that name, and y accepts
    // the second question, which comes because the device exists too.
    ToolResult r = runTool(dir.path(), {"k"}, "r\n/dev/full\ny\n");
    // The progress runs to 100% before the complaint, so the failed write is reported after the
    // decoding lines and still turns the summary and the status into a failure.
    EXPECT_EQ(r.err, console(question("k.slt") + std::string(kNameQuestion) + question("/dev/full") +
                                 decodedLines("k.slc", "/dev/full") +
                                 "Kovrin -- Can't write output file /dev/full: No space left on device.\n",
                             true));
    EXPECT_EQ(r.status, 1);
    // The old k.slt keeps its text, since after the rename it is no longer the output.
    EXPECT_EQ(dir.contents(), (Files{{"k.slc", tinyScript()}, {"k.slt", "old\n"}}));
#endif
}

}  // namespace
}  // namespace kovrin::test
