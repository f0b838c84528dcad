// libFuzzer target for the checker: arbitrary bytes as a compiled script,
// in memory, through the code kovrin-check runs.
//
// Each input is used two ways:
//   1. as a whole file, through checkRebuilt: decompiled, the text compiled
//      back, both scripts compared;
//   2. as one of a pair of scripts, the input beside itself and beside a
//      copy with one byte changed (which byte, and by how much, taken from
//      the input's last bytes), compared twice: as the second script is
//      read against the first one's canonical form (hasCanonicalForm), and
//      by the full comparison of both forms (compareScripts).
// Besides crashes, leaks, hangs and sanitizer reports, it stops on a broken
// promise of the comparison made as a script is read, which settles every
// faithful rebuild without the full one: a "same" told there must be a
// "same" of the full comparison, with every item faithful; a difference
// told there must be one of the full comparison too, but for the one case
// the reading leaves to it (a 21, whose operands the canonical form turns
// round: the second script then holds the byte 21 somewhere).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "check/canonical.hpp"
#include "check/check.hpp"
#include "check/compare.hpp"

namespace {

using kovrin::check::CanonicalScript;
using kovrin::check::SourceLines;

bool everyItemSame(const CanonicalScript& first, const CanonicalScript& second) {
    return kovrin::check::compareScripts(first, SourceLines("a", "", {}), second, SourceLines("b", "", {}))
        .faithful();
}

void checkPair(const CanonicalScript& firstForm, std::span<const std::uint8_t> second) {
    if (!kovrin::check::isCompiledScript(second)) return;
    const bool sameAsRead = kovrin::check::hasCanonicalForm(second, firstForm);
    const bool same = everyItemSame(firstForm, kovrin::check::canonicalForm(second));
    if (sameAsRead && !same) std::abort();  // a difference told as "the same"
    if (same && !sameAsRead && std::find(second.begin(), second.end(), 21) == second.end()) std::abort();
    if (sameAsRead && !kovrin::check::everyItemFaithful(firstForm).faithful()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);

    const kovrin::check::RebuildCheck rebuilt = kovrin::check::checkRebuilt(file, "fuzz.slc");
    if (!kovrin::check::isCompiledScript(file)) {
        if (rebuilt.verdict.faithful()) std::abort();  // nothing compared cannot be faithful
        return 0;
    }

    const CanonicalScript form = kovrin::check::canonicalForm(file, kovrin::check::InstructionNames::Left);
    checkPair(form, file);
    if (size >= 4) {
        std::vector<std::uint8_t> changed(data, data + size);
        const std::size_t at = (std::size_t{data[size - 1]} << 8 | data[size - 2]) % size;
        const std::uint8_t by = data[size - 3] != 0 ? data[size - 3] : 1;
        changed[at] = static_cast<std::uint8_t>(changed[at] + by);
        checkPair(form, changed);
    }
    return 0;
}
