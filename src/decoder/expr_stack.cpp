#include "decoder/expr_stack.hpp"

#include <algorithm>
#include <cstring>

namespace kovrin {

bool hasOperatorChar(std::string_view text) {
    return text.find_first_of("!%&*+-/<>=^|") != std::string_view::npos;
}

ExprText ExprText::plain(std::string text) {
    const bool compound = hasOperatorChar(text);
    return combined(std::move(text), compound);
}

ExprText ExprText::combined(std::string text, bool compound) {
    ExprText t;
    t.buffer_ = std::move(text);
    t.compound_ = compound;
    return t;
}

ExprText ExprText::argsMarker() {
    ExprText t = plain(std::string(kArgsMarker));
    t.marker_ = true;
    return t;
}

void ExprText::prepend(std::string_view text) {
    const std::size_t n = text.size();
    if (n <= start_) {
        start_ -= n;
        std::memcpy(buffer_.data() + start_, text.data(), n);
        return;
    }
    // Make room in front in proportion to the text, so that repeated
    // prepending costs constant time per character.
    const std::size_t length = size();
    const std::size_t room = std::max<std::size_t>(n, length) + 16;
    std::string grown;
    grown.reserve(room + length + length / 2 + 16);
    grown.append(room - n, '\0');
    grown.append(text);
    grown.append(buffer_, start_, length);
    buffer_ = std::move(grown);
    start_ = room - n;
}

void ExprText::wrapIfCompound() {
    if (!compound_) return;
    prepend("( ");
    append(" )");
}

ExprText ExprStack::pop() {
    if (items_.empty()) return ExprText{};
    ExprText top = std::move(items_.back());
    items_.pop_back();
    return top;
}

}  // namespace kovrin
