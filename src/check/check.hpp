// The checker's two questions about a compiled script, answered in memory.
//
// checkRebuilt: does kovrin's own text of the script compile back to the
// same code? The script is decompiled exactly as kovrin decompiles it, the
// text is compiled, and the two compiled scripts are compared in canonical
// form (canonical.hpp): every function and global gets a verdict.
//
// A function whose text does not compile (an ??UNKNOWN_GLOBAL??, a failure
// line, a call of a function kovrin never reached) is not rebuilt; the
// verdict carries the compiler's first error in it. So that the others can
// still be compared, its body is then left empty and the text compiled
// again, with every line where it was: the lines the compiler names stay
// the lines of kovrin's text. A function kovrin could not decode is not
// rebuilt either, and so is everything behind it, since the decompiler
// stops there.
//
// checkSource: does a source the user has edited (renamed, commented,
// reflowed) still compile to the same code as the compiled script? A source
// that does not compile is not compared at all: the verdict says why.
//
// A function that differs has its verdict name the basic blocks where it
// does (verdict.hpp), found by differingInstructions (compare.hpp) and
// named as the compiled script's control-flow graphs name them
// (dis/flow_graph.hpp).
//
// Both take the whole file; one that is not a compiled script
// (isCompiledScript) is not compared, and the verdict says so. Names are
// only used in the words.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "check/verdict.hpp"

namespace kovrin {
class ScriptDecoder;
}

namespace kovrin::check {

struct RebuildCheck {
    ScriptVerdict verdict;
    std::string source;  // kovrin's text of the script, as compiled
};

RebuildCheck checkRebuilt(std::span<const std::uint8_t> file, std::string_view fileName);
// The same through `decoder` (script_decoder.hpp), which a run over many
// scripts keeps for all of them: a decoder's tables are made once, where
// one made for every script made them again for each.
RebuildCheck checkRebuilt(ScriptDecoder& decoder, std::span<const std::uint8_t> file,
                          std::string_view fileName);

ScriptVerdict checkSource(std::span<const std::uint8_t> file, std::string_view source,
                          std::string_view sourceName);

}  // namespace kovrin::check
