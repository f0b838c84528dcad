// A run over damaged copies of a bundled example, as an archive holds them:
// the example cut short at several points (a broken download) and a script
// whose function stops at an instruction no function holds. Every one of
// them fails, with its own console line saying why; the run ends with
// "There were errors." and the exit status 1, and every output is the
// complete text decoded as far as the file goes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver/expected_text.hpp"
#include "script/decompile.hpp"
#include "support/temp_dir.hpp"
#include "support/tool_run.hpp"

namespace kovrin {
namespace {

struct Damaged {
    std::string name;
    std::string bytes;
    std::string why;  // the console line that ends its messages
};

TEST(Examples, ARunOverDamagedFilesNamesEveryFailure) {
    const std::string callbbs =
        test::readFile(std::filesystem::path(KOVRIN_SOURCE_DIR) / "examples" / "callbbs.slc");
    ASSERT_EQ(callbbs.size(), 537u);
    const std::string cutShort = " File ends before its code does.\n";
    std::vector<Damaged> files;
    for (std::size_t size : {12, 268, 370, 420, 536}) {
        files.push_back({"cut" + std::to_string(size), callbbs.substr(0, size), cutShort});
    }
    // main() { 1; } and then an instruction no function holds.
    files.push_back({"stops", std::string("\x0B\x1D\x2B\x1A\0\0\x05\0\0\0\0\0\x30\x25\x01\x2E\x22", 17),
                     " Function main could not be decoded.\n"});

    test::TempDir dir;
    for (const Damaged& f : files) dir.write(f.name + ".slc", f.bytes);
    const test::ToolResult run = test::runTool(dir.path(), {"-o", "*"}, "");

    std::string messages;
    for (const Damaged& f : files) {  // in the order the run meets them
        const Decompiled d = decompile(
            std::span(reinterpret_cast<const std::uint8_t*>(f.bytes.data()), f.bytes.size()),
            f.name + ".slc", f.name + ".slt");
        ASSERT_TRUE(d.messages.ends_with(f.why)) << f.name << ": " << d.messages;
        messages += d.messages;
        EXPECT_EQ(test::readOutput(dir.path() / (f.name + ".slt")), d.text) << f.name;
    }
    EXPECT_EQ(run.err, test::console(messages, true));
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.status, 1);
}

}  // namespace
}  // namespace kovrin
