// The progress figure: "\r<percent>%\r" on the console, 0 first, then only
// when the whole-number percentage of the code area grows.
#include "script/progress.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "reader/opcode_reader.hpp"

namespace kovrin {
namespace {

TEST(Progress, ShowsOnlyGrowingFigures) {
    struct Case {
        std::uint16_t total;
        std::vector<std::uint16_t> positions;
        std::string expected;
    };
    const Case cases[] = {
        {200, {1, 2, 2, 1, 3, 200, 250}, "\r0%\r\r1%\r\r100%\r\r125%\r"},
        {3, {1, 2, 3}, "\r0%\r\r33%\r\r66%\r\r100%\r"},
        // 700 * 100 does not fit in 16 bits.
        {1000, {700, 699, 1000}, "\r0%\r\r70%\r\r100%\r"},
        {65535, {655, 656, 65535}, "\r0%\r\r1%\r\r100%\r"},
        {1, {65535}, "\r0%\r\r6553500%\r"},
        // An empty code area counts as read whole.
        {0, {0, 5, 65535}, "\r100%\r"},
    };
    for (const Case& c : cases) {
        std::ostringstream console;
        Progress progress(&console);
        progress.start(c.total);
        for (std::uint16_t p : c.positions) progress.update(p);
        EXPECT_EQ(console.str(), c.expected) << "total " << c.total;
    }
}

// Every position of a code area, for totals of every size class: the
// figures are those of a plain division.
TEST(Progress, FiguresAreThoseOfAPlainDivision) {
    for (const std::uint16_t total :
         {std::uint16_t{1}, std::uint16_t{3}, std::uint16_t{7}, std::uint16_t{99}, std::uint16_t{100},
          std::uint16_t{101}, std::uint16_t{641}, std::uint16_t{997}, std::uint16_t{4099}, std::uint16_t{32768},
          std::uint16_t{65521}, std::uint16_t{65534}, std::uint16_t{65535}}) {
        std::ostringstream console;
        Progress progress(&console);
        progress.start(total);
        std::string expected = "\r0%\r";
        long shown = 0;
        for (std::uint32_t position = 0; position <= 0xFFFF; ++position) {
            progress.update(static_cast<std::uint16_t>(position));
            const long percent = static_cast<long>(position) * 100 / total;
            if (percent > shown) {
                shown = percent;
                expected += '\r' + std::to_string(percent) + "%\r";
            }
        }
        ASSERT_EQ(console.str(), expected) << "total " << total;
    }
}

TEST(Progress, EachOpcodeReadShowsThePositionBeforeIt) {
    const std::vector<std::uint8_t> code = {0x00, 0x26, 0x42, 0x00};
    std::ostringstream console;
    Progress progress(&console);
    OpcodeReader reader(code, &progress);
    progress.start(4);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(reader.readOpcode());
    EXPECT_EQ(console.str(), "\r0%\r\r25%\r\r75%\r");
    EXPECT_FALSE(reader.readOpcode());
    EXPECT_EQ(console.str(), "\r0%\r\r25%\r\r75%\r\r100%\r");
    progress.start(4);  // a new script starts from 0 again
    EXPECT_EQ(console.str(), "\r0%\r\r25%\r\r75%\r\r100%\r\r0%\r");
}

TEST(Progress, RunsWithoutAConsole) {
    const std::vector<std::uint8_t> code = {0x00};
    Progress progress(nullptr);
    OpcodeReader reader(code, &progress);
    progress.start(0);
    EXPECT_EQ(reader.readOpcode(), Opcode{0});
    progress.update(1);
}

}  // namespace
}  // namespace kovrin
