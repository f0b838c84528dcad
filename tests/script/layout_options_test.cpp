// The layout of the functions is the printer's, with what its options say:
// a script decoded with four spaces per level, whole.
#include "script/script_decoder.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "format/opcodes.hpp"
#include "support/code_builder.hpp"

namespace kovrin {
namespace {

using test::CodeBuilder;

TEST(LayoutOptions, IndentWidthSetsTheSpacesPerLevel) {
    CodeBuilder b;
    b.label("main").label("body");
    b.op(op::Int8Lit).u8(1).jump(op::CondJump, "after");
    b.op(op::Int8Lit).u8(2).op(op::ExprStatement);
    b.label("after").op(op::Int8Lit).u8(3).jump(op::DoWhileTest, "body");
    b.endFunction();
    const auto file = b.script("main");
    std::ostringstream out;
    std::ostringstream console;
    ScriptDecoder decoder(PrintOptions{4});
    ASSERT_EQ(decoder.decode(file, out, "x.slc", "x.slt", console), ScriptEnd::Decoded);
    const std::string text = out.str();
    const std::size_t body = text.find("\nmain()");
    ASSERT_NE(body, std::string::npos);
    EXPECT_EQ(text.substr(body),
              "\n"
              "main()\n"
              "{\n"
              "\n"
              "    do\n"
              "    {\n"
              "\n"
              "        if ( 1 )\n"
              "        {\n"
              "            2;\n"
              "        }\n"
              "\n"
              "    } while ( 3 );\n"
              "\n"
              "}\n"
              "\n");
}

}  // namespace
}  // namespace kovrin
