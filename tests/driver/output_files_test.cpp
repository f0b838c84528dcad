// How outputs are written: one per input in a run, whole or not at all,
// through links to the files they lead to, never over a file the user may
// not write, and with the permissions of a new file.
#ifdef _WIN32
#include <cstdio>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "driver/expected_text.hpp"
#include "shell/output_file.hpp"
#include "support/temp_dir.hpp"
#include "support/tool_run.hpp"

namespace kovrin::test {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;
using Args = std::vector<std::string>;

std::string written(std::string_view output, std::string_view input) {
    return "Kovrin -- Output file " + std::string(output) + " was already written for " +
           std::string(input) + ".\n";
}

// Where letter case tells names apart, three inputs share one output name.
// The first one found (in byte order) is written; the others are refused,
// naming the input as it was found, with or without -o, and the run fails.
TEST(OutputFiles, OneOutputPerInputWhereCaseTellsNamesApart) {
    for (const Args& args : {Args{"-o", "host"}, Args{"host"}}) {
        TempDir dir;
        dir.write("HOST.SLC", tinyScript());
        dir.write("host.slc", tinyScript() + "\x1A");  // another file, with one more byte
        if (fs::equivalent(dir.path() / "HOST.SLC", dir.path() / "host.slc")) {
            GTEST_SKIP() << "this file system does not tell letter case apart";
        }
        dir.write("Host.Slc", tinyScript());
        ToolResult r = runTool(dir.path(), args, "");
        EXPECT_EQ(r.err, console(decodedLines("host.slc", "host.slt") + written("host.slt", "HOST.SLC") +
                                     written("host.slt", "HOST.SLC"),
                                 true))
            << args.size();
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(dir.contents(), (Files{{"HOST.SLC", tinyScript()},
                                         {"Host.Slc", tinyScript()},
                                         {"host.slc", tinyScript() + "\x1A"},
                                         {"host.slt", tinySource("host.slc")}}));
    }
}

// Outputs are compared by identity: a link, or a new name typed at the
// prompt, can lead a second input to an output written already. The same
// input met twice is written twice.
TEST(OutputFiles, OneOutputPerInputByIdentity) {
#ifdef _WIN32
    {   // Windows ignores letter case beyond ASCII too: the new name cafÉ.slt
        // (the prompt lowers A to Z only) is café.slt, written already
        const std::string cafe = "caf\xC3\xA9";
        TempDir dir;
        dir.write(cafe + ".slc", tinyScript());
        dir.write("b.slc", tinyScript());
        dir.write("b.slt", "old\n");
        ToolResult r = runTool(dir.path(), {cafe, "b"}, "r\nCAF\xC3\x89.SLT\n");
        EXPECT_EQ(r.err, console(decodedLines(cafe + ".slc", cafe + ".slt") + question("b.slt") +
                                     std::string(kNameQuestion) + written("caf\xC3\x89.slt", cafe + ".slc"),
                                 true));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(dir.contents(), (Files{{cafe + ".slc", tinyScript()},
                                         {cafe + ".slt", tinySource(cafe + ".slc")},
                                         {"b.slc", tinyScript()},
                                         {"b.slt", "old\n"}}));
    }
#else
    {   // a.slt is a link to b.slt, so a.slc's output is b.slc's too
        TempDir dir;
        dir.write("a.slc", tinyScript());
        dir.write("b.slc", tinyScript());
        fs::create_symlink("b.slt", dir.path() / "a.slt");
        ToolResult r = runTool(dir.path(), {"-o", "*"}, "");
        EXPECT_EQ(r.err, console(decodedLines("a.slc", "a.slt") + written("b.slt", "a.slc"), true));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(dir.contents(), (Files{{"a.slc", tinyScript()},
                                         {"a.slt", "-> b.slt"},
                                         {"b.slc", tinyScript()},
                                         {"b.slt", tinySource("a.slc")}}));
    }
#endif
    {   // a new name at the prompt that names another input's output
        TempDir dir;
        dir.write("a.slc", tinyScript());
        dir.write("b.slc", tinyScript());
        dir.write("b.slt", "old\n");
        ToolResult r = runTool(dir.path(), {"a", "b"}, "r\na.slt\n");
        EXPECT_EQ(r.err, console(decodedLines("a.slc", "a.slt") + question("b.slt") +
                                     std::string(kNameQuestion) + written("a.slt", "a.slc"),
                                 true));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(dir.contents(), (Files{{"a.slc", tinyScript()},
                                         {"a.slt", tinySource("a.slc")},
                                         {"b.slc", tinyScript()},
                                         {"b.slt", "old\n"}}));
    }
#ifndef _WIN32
    {   // one input named twice, once through a linked directory
        TempDir dir;
        dir.write("d/k.slc", tinyScript());
        fs::create_directory_symlink("d", dir.path() / "e");
        ToolResult r = runTool(dir.path(), {"-o", "d/k", "e/k", "d/K"}, "");
        EXPECT_EQ(r.err, console(decodedLines("d/k.slc", "d/k.slt") + decodedLines("e/k.slc", "e/k.slt") +
                                     decodedLines("d/k.slc", "d/k.slt"),
                                 false));
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(readFile(dir.path() / "d/k.slt"), tinySource("d/k.slc"));
    }
#endif
}

// A link under the output's name is kept; the file it leads to is replaced,
// or made when the link dangles. The new file has the permissions a newly
// made file gets, whatever the old one had, and no temporary file is left.
TEST(OutputFiles, ThroughLinksWithTheNewFilesPermissions) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has neither links an ordinary user may make nor permission bits";
#else
    const mode_t mask = umask(0);
    umask(mask);
    const auto newFilePerms = static_cast<fs::perms>(0666 & ~mask);
    struct Case {
        const char* what;
        bool earlierTarget;
    };
    for (const Case c : {Case{"existing target", true}, Case{"dangling link", false}}) {
        TempDir dir;
        dir.write("k.slc", tinyScript());
        dir.makeDirectory("real");
        if (c.earlierTarget) {
            fs::permissions(dir.write("real/source.slt", "old\n"), fs::perms(0600));
        }
        fs::create_symlink("real/source.slt", dir.path() / "k.slt");
        ToolResult r = runTool(dir.path(), {"k"}, "y\n");
        EXPECT_EQ(r.err, console(question("k.slt") + decodedLines("k.slc", "k.slt"), false)) << c.what;
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(dir.contents(), (Files{{"k.slc", tinyScript()},
                                         {"k.slt", "-> real/source.slt"},
                                         {"real/", ""},
                                         {"real/source.slt", tinySource("k.slc")}}))
            << c.what;
        EXPECT_EQ(fs::status(dir.path() / "real/source.slt").permissions(), newFilePerms) << c.what;
    }
#endif
}

// An existing output the user may not write is not replaced, even in a
// directory the user may write to; the reason is named. Root writes
// anything, so the run drops to an ordinary user where it can.
// On Windows that is a file with the read-only attribute.
TEST(OutputFiles, AnOutputTheUserMayNotWrite) {
    TempDir dir;
    fs::permissions(dir.path(), fs::perms(0777));
    dir.write("k.slc", tinyScript());
    fs::permissions(dir.write("k.slt", "old\n"), fs::perms(0444));
#ifdef _WIN32
    if (std::FILE* probe = _wfopen((dir.path() / "k.slt").c_str(), L"a")) {
        std::fclose(probe);
        GTEST_SKIP() << "the read-only attribute is not enforced here (Wine run by root)";
    }
#endif
    ToolResult r = runTool(dir.path(), {"-o", "k"}, "", true);
    if (r.privilegesKept) GTEST_SKIP() << "cannot run the tool without root's privileges here";
    EXPECT_EQ(r.err, console("Kovrin -- Can't open output file k.slt: Permission denied.\n", true));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(dir.contents(), (Files{{"k.slc", tinyScript()}, {"k.slt", "old\n"}}));
}

// The file itself: nothing takes the output's name before commit, a text
// dropped without commit leaves no trace, and a device is written in place.
TEST(OutputFiles, ReplacedOnlyOnCommit) {
    TempDir dir;
    const fs::path path = dir.write("k.slt", "old\n");
    std::error_code error;
    {
        std::unique_ptr<OutputFile> out = OutputFile::open(path.string(), error);
        ASSERT_TRUE(out) << error.message();
        out->stream() << std::string(200000, 'x');
        EXPECT_EQ(readFile(path), "old\n");
    }
    EXPECT_EQ(dir.contents(), (Files{{"k.slt", "old\n"}}));

    std::unique_ptr<OutputFile> out = OutputFile::open(path.string(), error);
    ASSERT_TRUE(out) << error.message();
    out->stream() << "new\n" << std::string(200000, 'y');
    EXPECT_EQ(out->commit(), std::error_code());
    EXPECT_EQ(dir.contents(), (Files{{"k.slt", "new\n" + std::string(200000, 'y')}}));

#ifndef _WIN32  // where the library tells no device apart from a missing file
    std::unique_ptr<OutputFile> null = OutputFile::open("/dev/null", error);
    ASSERT_TRUE(null) << error.message();
    null->stream() << "gone\n";
    EXPECT_EQ(null->commit(), std::error_code());
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
#endif

    EXPECT_FALSE(OutputFile::open((dir.path() / "none/k.slt").string(), error));
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}

// The text is gathered into large writes: pieces of every size around the
// buffer's sizes (8 KB, then 64 KB once a text outgrows that), many small
// ones among them, arrive whole and in order.
TEST(OutputFiles, PiecesOfEverySizeArriveWholeAndInOrder) {
    TempDir dir;
    const fs::path path = dir.path() / "k.slt";
    std::error_code error;
    std::unique_ptr<OutputFile> out = OutputFile::open(path.string(), error);
    ASSERT_TRUE(out) << error.message();
    std::string expected;
    char fill = 'a';
    auto put = [&](std::size_t size) {
        const std::string piece(size, fill);
        fill = fill == 'z' ? 'a' : static_cast<char>(fill + 1);
        out->stream() << piece;
        expected += piece;
    };
    for (const std::size_t size : {1, 100, 8191, 1, 8192, 8193, 30000, 3, 65535, 65536, 5, 70000}) {
        put(static_cast<std::size_t>(size));
    }
    for (int i = 0; i < 20000; ++i) put(static_cast<std::size_t>(1 + i % 17));
    EXPECT_EQ(out->commit(), std::error_code());
    EXPECT_EQ(dir.contents(), (Files{{"k.slt", expected}}));
}

}  // namespace
}  // namespace kovrin::test
