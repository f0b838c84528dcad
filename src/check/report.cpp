#include "check/report.hpp"

#include "names/format.hpp"

namespace kovrin::check {

namespace {

std::string counted(std::size_t n, const char* one, const char* many) {
    std::string text;
    formatTo(text, "%zu %s", n, n == 1 ? one : many);
    return text;
}

}  // namespace

std::string formatReport(std::string_view fileName, const ScriptVerdict& verdict) {
    const std::string file(fileName);
    std::string report = file + ": " + counted(verdict.functions, "function", "functions") + ", " +
                         counted(verdict.globals, "global", "globals") + ": ";
    if (!verdict.notCompared.empty()) {
        report += "not rebuilt: " + verdict.notCompared + "\n";
        return report;
    }
    if (verdict.faithful()) {
        report += "all rebuilt faithfully\n";
        return report;
    }
    formatAppend(report, "%zu of %zu rebuilt faithfully\n", verdict.faithfulCount(),
                 verdict.items.size());
    for (const ItemVerdict& item : verdict.items) {
        if (item.verdict == Verdict::Faithful) continue;
        report += file + ": " + item.name + ": ";
        if (item.verdict == Verdict::NotRebuilt) report += "not rebuilt: ";
        report += item.difference + "\n";
    }
    for (const std::string& other : verdict.others) report += file + ": " + other + "\n";
    return report;
}

}  // namespace kovrin::check
