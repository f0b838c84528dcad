// Printer: lays out a decoded function (function_body.hpp) as SALT text.
//
// It writes the header line, which needs the parameters found while
// decoding, then the body's records one line each, with the insertions
// (do lines, labels of backward gotos) in front of their records and
// do/while bodies one level deeper. Runs of blank lines are written as one;
// a label stays at the start of its line. How the text is laid out is the
// printer's alone, with what PrintOptions says: the keywords, the braces,
// the punctuation around a record's text, the indentation of each kind of
// record and the lines of a failure ("Unknown tag 0022", "Nesting too
// deep") are written here and nowhere else, so that an option of the
// layout touches the options and this file, never the decoder. Only the
// spacing inside an expression is the expression's own text.
//
// It can also give the line map of what it writes (line_map.hpp): one line
// per line feed, with the code offsets of the records behind it.
//
// The text goes out in pieces as it is made: a deeply nested function can
// be far larger written out than it is held in records.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "decoder/function_body.hpp"
#include "decoder/line_map.hpp"
#include "names/symbol_table.hpp"
#include "support/text_buffer.hpp"

namespace kovrin {

struct PrintOptions {
    int indentWidth = 2;  // spaces per level of nesting
};

class Printer {
public:
    explicit Printer(PrintOptions options = {}) : options_(options) {}

    // Writes the function named `name` to `out`, and when `lines` is given,
    // ends one line of it for every line feed written. With `globals`, the
    // marks of globals named later (later_globals.hpp) are written as the
    // names it holds.
    void print(std::string_view name, const FunctionBody& body, std::ostream& out, LineMap* lines,
               const SymbolTable* globals = nullptr);

private:
    template <bool kLaterGlobals, bool kLineMap>
    void printWith(std::string_view name, const FunctionBody& body, std::ostream& out, LineMap* lines,
                   const SymbolTable* globals);

    PrintOptions options_;
    // Kept from function to function for their storage.
    TextBuffer pending_;
    std::vector<std::pair<int, int>> depthSteps_;
    std::vector<std::pair<int, std::size_t>> placed_;
    std::string named_;
};

}  // namespace kovrin
