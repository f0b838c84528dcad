#include "decoder/expr_stack.hpp"

namespace kovrin {

bool hasOperatorChar(std::string_view text) {
    return text.find_first_of("!%&*+-/<>=^|") != std::string_view::npos;
}

ExprText ExprStack::pop() {
    if (items_.empty()) return ExprText{};
    ExprText top = std::move(items_.back());
    items_.pop_back();
    return top;
}

}  // namespace kovrin
