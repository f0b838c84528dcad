#include "shell/wildcard.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace kovrin {
namespace {

TEST(Wildcard, MatchTable) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"host.slc", "host.slc", true},
        {"host.slc", "HOST.SLC", true},      // letters ignore case
        {"HoSt.SlC", "hOsT.sLc", true},
        {"host.slc", "host.slcx", false},
        {"host.slc", "host.sl", false},
        {"*.slc", "a.slc", true},
        {"*.slc", ".slc", true},             // "*" may match nothing
        {"*.slc", "a.slt", false},
        {"*.slc", "a.slc.bak", false},
        {"*", "anything.at.all", true},
        {"*", "", true},
        {"?.slc", "a.slc", true},
        {"?.slc", "ab.slc", false},
        {"?.slc", ".slc", false},            // "?" needs exactly one character
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYc", true},
        {"a*b*c", "acb", false},
        {"*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
        {"*.*", "x", true},                  // every name, with or without a dot
        {"*.*", "x.slc", true},
        {"*.*", ".hidden", true},
        {"x*.*", "xyz", false},              // only the whole pattern *.* is special
        {"x*.*", "xy.z", true},
        {"x.", "x.", true},
        {"x.", "x", false},
        {"[ab]", "a", false},                // no character classes
        {"[ab]", "[AB]", true},
        {"a\xC4", "a\xE4", false},           // only A to Z fold
        {"*.?L?", "a.slc", true},            // the part behind the last star, at the name's end
        {"a*ab", "ab", false},               // the two ends may not overlap
        {"ab*b", "ab", false},
        {"a*b", "ab", true},
        {"*b", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
    }
}

// Every pattern of up to four characters from "aB*?" against every name of
// up to four from "Ab": the same answers as a plain recursive matcher.
bool matchesByRecursion(std::string_view p, std::string_view n) {
    if (p.empty()) return n.empty();
    if (p[0] == '*') return matchesByRecursion(p.substr(1), n) || (!n.empty() && matchesByRecursion(p, n.substr(1)));
    if (n.empty()) return false;
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return (p[0] == '?' || fold(p[0]) == fold(n[0])) && matchesByRecursion(p.substr(1), n.substr(1));
}

void allStrings(const std::string& alphabet, std::size_t maxLength, std::vector<std::string>& out) {
    out.assign(1, "");
    for (std::size_t from = 0; from < out.size(); ++from) {
        if (out[from].size() == maxLength) continue;
        for (const char c : alphabet) out.push_back(out[from] + c);
    }
}

TEST(Wildcard, SameAsRecursiveMatcher) {
    std::vector<std::string> patterns;
    std::vector<std::string> names;
    allStrings("aB*?", 4, patterns);
    allStrings("Ab", 4, names);
    for (const std::string& pattern : patterns) {
        for (const std::string& name : names) {
            ASSERT_EQ(wildcardMatch(pattern, name), matchesByRecursion(pattern, name))
                << pattern << " vs " << name;
        }
    }
}

}  // namespace
}  // namespace kovrin
