#include "names/symbol_table.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace kovrin {
namespace {

TEST(SymbolTable, FindLookupAddInAddingOrder) {
    SymbolTable t;
    EXPECT_EQ(t.size(), 0);
    EXPECT_EQ(t.find(0), -1);

    EXPECT_TRUE(t.add(0xFFFF, "a"));
    EXPECT_TRUE(t.add(0, "b"));
    EXPECT_TRUE(t.add(0x8000, "c"));
    EXPECT_FALSE(t.add(0, "other"));  // present: nothing changes
    EXPECT_EQ(t.size(), 3);
    EXPECT_EQ(t.find(0xFFFF), 0);
    EXPECT_EQ(t.find(0), 1);
    EXPECT_EQ(t.find(0x8000), 2);
    EXPECT_EQ(t.find(1), -1);

    std::string name = "untouched";
    EXPECT_FALSE(t.lookup(1, name));
    EXPECT_EQ(name, "untouched");
    EXPECT_TRUE(t.lookup(0, name));
    EXPECT_EQ(name, "b");
}

TEST(SymbolTable, ClearForgetsEverythingAndNumberingRestarts) {
    SymbolTable t;
    t.clear();  // clearing an empty table is harmless
    EXPECT_EQ(t.size(), 0);
    EXPECT_EQ(generateName("Lint", t, 5), "Lint1");
    EXPECT_EQ(generateName("Lstring", t, 13), "Lstring2");
    t.clear();
    EXPECT_EQ(t.size(), 0);
    EXPECT_EQ(t.find(5), -1);
    std::string name;
    EXPECT_FALSE(t.lookup(13, name));
    EXPECT_EQ(generateName("Lstring", t, 13), "Lstring1");
    EXPECT_EQ(t.find(13), 0);
}

struct Request {
    const char* prefix;  // nullptr: the key is entered as "main"
    SymbolTable::Key key;
    const char* expected;
};

void runRequests(const std::vector<Request>& requests) {
    SymbolTable t;
    for (const Request& r : requests) {
        if (r.prefix) {
            EXPECT_EQ(generateName(r.prefix, t, r.key), r.expected) << "key " << r.key;
        } else {
            t.add(r.key, "main");
        }
    }
}

TEST(GenerateName, PrefixesShareOneSequence) {
    runRequests({
        {"Gint", 0x0000, "Gint1"},
        {"Gstring", 0x0005, "Gstring2"},
        {"Gstring", 0x0010, "Gstring3"},
        {"Gint", 0x0020, "Gint4"},
        {"Gint", 0x0005, "Gstring2"},  // a later request keeps the first name
        {"Gstring", 0x0000, "Gint1"},
        {"Gint", 0x0025, "Gint5"},
    });
}

TEST(GenerateName, MainTakesANumberOfTheFunctionSequence) {
    // Records in the order A, main, B.
    runRequests({{"Func", 0x10, "Func1"}, {nullptr, 0x20, "main"}, {"Func", 0x30, "Func3"}});
    // main as the first record: the first other function is Func2.
    runRequests({{nullptr, 0x00, "main"}, {"Func", 0x30, "Func2"}});
    // Records A, main, B, D, where the body of A calls D: D is named at the
    // call, and its own record later finds that name.
    runRequests({
        {"Func", 0x10, "Func1"},
        {"Func", 0x40, "Func2"},
        {nullptr, 0x20, "main"},
        {"Func", 0x30, "Func4"},
        {"Func", 0x40, "Func2"},
    });
}

TEST(NumberedName, SignedDecimalWithoutSeparator) {
    EXPECT_EQ(numberedName("Label", 1), "Label1");
    EXPECT_EQ(numberedName("Func", 100), "Func100");
    EXPECT_EQ(numberedName("PredefFunc:", -32768), "PredefFunc:-32768");
    EXPECT_EQ(numberedName("", 0), "0");
    EXPECT_EQ(numberedName("x", INT_MIN), "x-2147483648");
    EXPECT_EQ(paramName(1), "fp1");
    EXPECT_EQ(paramName(32768), "fp32768");
}

}  // namespace
}  // namespace kovrin
