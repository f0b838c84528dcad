#include "names/symbol_table.hpp"

#include <charconv>

namespace kovrin {

int SymbolTable::find(Key key) const {
    const auto it = index_.find(key);
    return it == index_.end() ? -1 : it->second;
}

bool SymbolTable::lookup(Key key, std::string& name) const {
    const int i = find(key);
    if (i < 0) return false;
    name = entries_[static_cast<std::size_t>(i)].name;
    return true;
}

bool SymbolTable::add(Key key, std::string_view name) {
    const auto [it, inserted] = index_.try_emplace(key, size());
    if (!inserted) return false;
    entries_.push_back(Entry{key, std::string(name)});
    return true;
}

void SymbolTable::clear() {
    // The storage is kept: localNames is emptied for every function and
    // refilled right away.
    entries_.clear();
    index_.clear();
}

int SymbolTable::size() const { return static_cast<int>(entries_.size()); }

std::string generateName(std::string_view prefix, SymbolTable& table, SymbolTable::Key key) {
    std::string name;
    if (table.lookup(key, name)) return name;
    name = numberedName(prefix, table.size() + 1);
    table.add(key, name);
    return name;
}

std::string numberedName(std::string_view prefix, int number) {
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, number);
    std::string name;
    name.reserve(prefix.size() + static_cast<std::size_t>(result.ptr - digits));
    name.append(prefix);
    name.append(digits, result.ptr);
    return name;
}

std::string paramName(int number) { return numberedName("fp", number); }

std::string functionRecordName(SymbolTable& functions, SymbolTable::Key offset,
                               SymbolTable::Key mainOffset) {
    if (offset != mainOffset) return generateName("Func", functions, offset);
    functions.add(offset, "main");
    return "main";
}

std::string calledFunctionName(SymbolTable& functions, SymbolTable::Key offset,
                               SymbolTable::Key mainOffset) {
    return offset == mainOffset ? std::string("main") : generateName("Func", functions, offset);
}

}  // namespace kovrin
