// The console's buffer hands on exactly what was written, in order, whatever
// the sizes of the pieces around its 4 KB, and everything written before a
// flush has reached the file when the flush returns.
#include "driver/console_buffer.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace kovrin {
namespace {

std::string contentsOf(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    std::fseek(file, 0, SEEK_END);
    return text;
}

TEST(ConsoleBuffer, HandsOnEveryPieceInOrderAndFlushesWhenAsked) {
    const std::vector<std::vector<std::size_t>> runs = {
        {1, 2, 3},
        {4095, 1, 1},
        {4096, 4096, 1},
        {4097, 5},
        {3000, 3000, 3000, 10000, 1, 4095},
        {5, 20000, 7},
    };
    for (const std::vector<std::size_t>& sizes : runs) {
        test::TempDir dir;
        std::FILE* file = std::fopen((dir.path() / "console.txt").string().c_str(), "w+b");
        ASSERT_NE(file, nullptr);
        std::string expected;
        {
            ConsoleBuffer buffer(file);
            std::ostream console(&buffer);
            char fill = 'a';
            for (const std::size_t size : sizes) {
                const std::string piece(size, fill);
                fill = fill == 'z' ? 'a' : static_cast<char>(fill + 1);
                console << piece << '\n';
                expected += piece + '\n';
            }
            console.flush();
            EXPECT_EQ(contentsOf(file), expected) << sizes.size() << " pieces, flushed";
            console << "after the flush";
            expected += "after the flush";
        }
        EXPECT_EQ(contentsOf(file), expected) << sizes.size() << " pieces, destroyed";
        std::fclose(file);
    }
}

}  // namespace
}  // namespace kovrin
