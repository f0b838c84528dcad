// Reading names and literals back, as the compiler does: unescapeLiteral
// undoes escapeLiteral, and the reverse lookups undo the name lookups,
// fallback texts included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "names/literal.hpp"
#include "names/predefined.hpp"

namespace kovrin {
namespace {

TEST(ReadingBack, UnescapeUndoesEveryEscape) {
    std::string every;
    for (int b = 1; b < 256; ++b) every.push_back(static_cast<char>(b));
    std::string raw;
    EXPECT_FALSE(unescapeLiteral(escapeLiteral(every), raw).has_value());
    EXPECT_EQ(raw, every);
}

TEST(ReadingBack, UnescapeFormsAndErrors) {
    struct Case {
        const char* escaped;
        const char* raw;       // when it reads
        int errorAt;           // else where the bad escape begins
        const char* message;
    };
    const std::vector<Case> cases = {
        {"^M^J", "\r\n", -1, nullptr},
        {"^m^j^@x", nullptr, 4, "a string cannot hold the zero byte"},
        {"a^^b^\"c", "a^b\"c", -1, nullptr},
        {"^030^001^255", "\x1E\x01\xFF", -1, nullptr},
        {"^[^\\^]^_", "\x1B\x1C\x1D\x1F", -1, nullptr},
        {"ok^", nullptr, 2, "a caret must be followed by the character it escapes"},
        {"^25", nullptr, 0, "a caret and a digit must be followed by two more digits"},
        {"^256", nullptr, 0, "a character code must lie between 001 and 255"},
        {"^000", nullptr, 0, "a string cannot hold the zero byte"},
        {"x^!", nullptr, 1,
         "unknown escape: a caret must be followed by a letter, one of @[\\]_^\" or three digits"},
    };
    for (const Case& c : cases) {
        std::string raw;
        const auto error = unescapeLiteral(c.escaped, raw);
        if (c.raw != nullptr) {
            EXPECT_FALSE(error.has_value()) << c.escaped;
            EXPECT_EQ(raw, c.raw) << c.escaped;
        } else {
            ASSERT_TRUE(error.has_value()) << c.escaped;
            EXPECT_EQ(static_cast<int>(error->at), c.errorAt) << c.escaped;
            EXPECT_STREQ(error->message, c.message) << c.escaped;
        }
    }
}

TEST(ReadingBack, EveryNameAndFallbackFindsItsNumber) {
    for (unsigned index = 0; index < 256; ++index) {
        for (const int opcode : {22, 23}) {
            const auto found = findPredefVariable(predefVariableName(opcode, index));
            ASSERT_TRUE(found.has_value()) << opcode << " " << index;
            EXPECT_EQ(found->opcode, opcode);
            EXPECT_EQ(found->index, index);
        }
    }
    for (unsigned code = 0; code < 65536; ++code) {
        const auto found = findPredefFunc(predefFuncName(static_cast<std::uint16_t>(code)));
        ASSERT_TRUE(found.has_value()) << code;
        EXPECT_EQ(*found, code);
    }
}

TEST(ReadingBack, OtherTextsAreNoTelixNames) {
    for (const char* text : {"prints2", "PredefInt:", "PredefInt:256", "PredefInt:-1", "PredefString:x",
                             "PredefFunc:32768", "PredefFunc:1a", "_telix_dir ", ""}) {
        EXPECT_FALSE(findPredefVariable(text).has_value()) << text;
        EXPECT_FALSE(findPredefFunc(text).has_value()) << text;
    }
    EXPECT_TRUE(isPredefFallbackPrefix("PredefFunc"));
    EXPECT_FALSE(isPredefFallbackPrefix("PredefFunc:"));
    EXPECT_FALSE(isPredefFallbackPrefix("prints"));
}

}  // namespace
}  // namespace kovrin
