// ExprStack: the stack of expression texts of one block.
//
// Compiled code pushes operands and combines the topmost values; the decoder
// mirrors that with texts. A text carries no precedence or type, only a flag
// telling whether it holds any operator character ("!%&*+-/<>=^|"), which is
// what decides whether it is wrapped in "( ... )" as an operand. The flag is
// kept with the text so that the decision never needs a scan.
//
// Texts grow at both ends: an operator wraps its operands and puts its own
// text between them, so each combination extends the longer operand in place
// and copies only the shorter one. Long chains of operators therefore cost
// time in proportion to their text, not to its square.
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

class ExprText {
public:
    ExprText() = default;
    // A text whose flag is found by looking at its characters.
    static ExprText plain(std::string text);
    // A text whose flag the caller knows.
    static ExprText combined(std::string text, bool compound);
    static ExprText argsMarker();

    std::string_view view() const {
        return std::string_view(buffer_).substr(start_);
    }
    std::size_t size() const { return buffer_.size() - start_; }
    bool compound() const { return compound_; }
    bool isMarker() const { return marker_; }
    void setCompound(bool compound) { compound_ = compound; }

    void append(std::string_view text) { buffer_.append(text); }
    void prepend(std::string_view text);
    // The text as an operand: wrapped in "( " and " )" when compound.
    void wrapIfCompound();

private:
    std::string buffer_;     // the text is buffer_[start_ ...]
    std::size_t start_ = 0;  // room in front of the text for prepending
    bool compound_ = false;
    bool marker_ = false;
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
