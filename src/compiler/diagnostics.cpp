#include "compiler/diagnostics.hpp"

#include <algorithm>

namespace kovrin::compiler {

void Diagnostics::add(std::uint32_t line, std::uint32_t column, std::string message) {
    if (list_.size() < kLimit) {
        list_.push_back({line, column, std::move(message)});
    } else if (!stopped_) {
        stopped_ = Diagnostic{line, column, "too many errors; stopping here"};
    }
}

void Diagnostics::warn(std::uint32_t line, std::uint32_t column, std::string message) {
    warnings_.push_back({line, column, std::move(message)});
}

namespace {

bool before(const Diagnostic& a, const Diagnostic& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
}

}  // namespace

std::vector<Diagnostic> Diagnostics::take() {
    std::stable_sort(list_.begin(), list_.end(), before);
    if (stopped_) list_.push_back(*stopped_);
    stopped_.reset();
    return std::move(list_);
}

std::vector<Diagnostic> Diagnostics::takeWarnings() {
    std::stable_sort(warnings_.begin(), warnings_.end(), before);
    return std::move(warnings_);
}

std::string quoted(std::string_view name) {
    constexpr std::size_t kShown = 40;
    std::string text = "'";
    for (const char c : name.substr(0, kShown)) {
        const auto b = static_cast<unsigned char>(c);
        text.push_back(b < 0x20 || b == 0x7F ? '?' : c);
    }
    if (name.size() > kShown) text += "...";
    text += "'";
    return text;
}

}  // namespace kovrin::compiler
