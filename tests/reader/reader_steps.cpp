#include "reader/reader_steps.hpp"

#include <gtest/gtest.h>

#include "reader/opcode_reader.hpp"

namespace kovrin::test {

void runReaderCase(const ReaderCase& c) {
    SCOPED_TRACE(c.name);
    OpcodeReader reader(c.code, nullptr);
    std::vector<std::uint8_t> skipped(c.start);
    ASSERT_EQ(reader.readCounted(skipped.data(), c.start), c.start);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        long got = 0;
        switch (step.action) {
        case Action::Opcode: {
            const std::optional<Opcode> o = reader.readOpcode();
            got = o ? static_cast<long>(*o) : kNoOpcode;
            break;
        }
        case Action::Read1: got = reader.readU8(); break;
        case Action::Read2: got = reader.readU16(); break;
        }
        EXPECT_EQ(got, step.expected) << "step " << i;
        EXPECT_EQ(reader.position(), step.position) << "step " << i;
        EXPECT_EQ(reader.codePos(), static_cast<std::uint16_t>(step.position)) << "step " << i;
    }
}

}  // namespace kovrin::test
