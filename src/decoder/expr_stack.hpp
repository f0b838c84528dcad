// ExprStack: the stack of expression texts of one block.
//
// Compiled code pushes operands and combines the topmost values; the decoder
// mirrors that with texts. A text carries no precedence or type, only a flag
// telling whether it holds any operator character ("!%&*+-/<>=^|"), which is
// what decides whether it is wrapped in "( ... )" as an operand. The flag is
// kept with the text so that the decision never needs a scan.
//
// Popping an empty stack yields the empty text: damaged code that combines
// more values than it pushed still produces text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kovrin {

// The argument marker pushed by opcode 48; calls take their arguments back
// to it.
inline constexpr std::string_view kArgsMarker = "*FUNCSTART*";

// True when `text` holds one of the operator characters.
bool hasOperatorChar(std::string_view text);

struct ExprText {
    std::string text;
    bool compound = false;  // holds an operator character
    bool marker = false;    // the argument marker

    static ExprText plain(std::string text) {
        bool c = hasOperatorChar(text);
        return ExprText{std::move(text), c, false};
    }
};

class ExprStack {
public:
    void push(ExprText text) { items_.push_back(std::move(text)); }
    void pushPlain(std::string text) { items_.push_back(ExprText::plain(std::move(text))); }
    // The top text, removed; the empty text when the stack is empty.
    ExprText pop();
    bool isEmpty() const { return items_.empty(); }
    void clear() { items_.clear(); }
    std::size_t size() const { return items_.size(); }

private:
    std::vector<ExprText> items_;
};

}  // namespace kovrin
