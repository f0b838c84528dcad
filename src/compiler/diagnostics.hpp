// Diagnostics: the errors found in one compilation, kept in source order.
//
// Errors are added as they are found, which is source order but for the few
// found at the end (a label or a function used and never defined), which
// carry the place of their first use; list() sorts them, keeping the order
// of errors at one place. After 100 errors the compiler stops with a last
// one saying so: a binary file would otherwise give one error per byte.
// Warnings are kept beside them, in source order too, and never stop the
// compiler.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "compiler/compile.hpp"

namespace kovrin::compiler {

class Diagnostics {
public:
    static constexpr std::size_t kLimit = 100;

    void add(std::uint32_t line, std::uint32_t column, std::string message);
    void warn(std::uint32_t line, std::uint32_t column, std::string message);
    bool any() const { return !list_.empty(); }
    // True once an error past the limit was found: the compiler stops.
    bool full() const { return stopped_.has_value(); }
    // Whether the next error is kept with its words: past the limit only
    // the place of the first one is, so that words costly to make (a
    // suggestion looks at every name) need not be made for the others.
    bool keepsNext() const { return list_.size() < kLimit; }
    std::vector<Diagnostic> take();
    std::vector<Diagnostic> takeWarnings();

private:
    std::vector<Diagnostic> list_;
    std::vector<Diagnostic> warnings_;
    std::optional<Diagnostic> stopped_;
};

// A name for a message: quoted, and cut short when it is very long.
std::string quoted(std::string_view name);

}  // namespace kovrin::compiler
