// The printer hands a function's text out in pieces as it makes it: a
// function far larger written out than it is held in records never stands
// whole in memory.
#include "decoder/printer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <sstream>
#include <streambuf>

#include "limits/script_generators.hpp"
#include "script/script_decoder.hpp"

namespace kovrin {
namespace {

// Keeps nothing; notes the total and the largest single write.
class PieceSink : public std::streambuf {
public:
    std::streamsize total = 0;
    std::streamsize largest = 0;

protected:
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) note(1);
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char*, std::streamsize n) override {
        note(n);
        return n;
    }

private:
    void note(std::streamsize n) {
        total += n;
        largest = std::max(largest, n);
    }
};

TEST(Printer, WritesALargeFunctionInPieces) {
    // 2,000 nested do/while loops: some 16 MB of text, mostly indentation.
    const auto file = test::nestedDoWhile(2000);
    PieceSink sink;
    std::ostream out(&sink);
    std::ostringstream console;
    ScriptDecoder decoder;
    ASSERT_EQ(decoder.decode(file, out, "x.slc", "x.slt", console), ScriptEnd::Decoded);
    EXPECT_GT(sink.total, 10'000'000);
    EXPECT_LT(sink.largest, 200'000);
}

}  // namespace
}  // namespace kovrin
