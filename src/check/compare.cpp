#include "check/compare.hpp"

#include <algorithm>
#include <optional>

#include "names/format.hpp"
#include "names/literal.hpp"
#include "names/predefined.hpp"
#include "names/symbol_table.hpp"

namespace kovrin::check {

namespace {

constexpr std::size_t kQuoteLength = 60;

std::string hex4(std::uint32_t value) {
    std::string text;
    formatTo(text, "%04X", static_cast<unsigned>(value & 0xFFFF));
    return text;
}

std::string describeGlobal(const Global& global) {
    std::string text;
    if (global.isString) {
        formatTo(text, "declares a str global of size %u holding \"%s\"", global.size,
                 escapeLiteral(global.text).c_str());
    } else {
        formatTo(text, "declares an int global holding %d", global.value);
    }
    return text;
}

// "line 41 of the rebuilt source ("break;")", or the offset where the line
// is not known.
std::string where(const SourceLines& lines, std::uint16_t offset, std::uint32_t& line) {
    line = lines.lineOf(offset);
    std::string text;
    if (line == 0) {
        formatTo(text, "at %s %s", hex4(offset).c_str(), lines.label().c_str());
        return text;
    }
    formatTo(text, "line %u of %s", line, lines.label().c_str());
    const std::string quoted = lines.quote(line);
    if (!quoted.empty()) text += " (\"" + quoted + "\")";
    return text;
}

// "at 01A4 the compiled script jumps to 01D2; line 41 of the rebuilt
// source ("break;") jumps to 01C0", for the pair that first differs.
void tell(ItemVerdict& item, DifferenceKind kind, const SourceLines& originalLines,
          const SourceLines& rebuiltLines, std::optional<std::uint16_t> originalAt,
          const std::string& originalDoes, std::optional<std::uint16_t> rebuiltAt,
          const std::string& rebuiltDoes) {
    item.verdict = Verdict::Differs;
    item.kind = kind;
    item.originalOffset = originalAt;
    item.rebuiltOffset = rebuiltAt;
    std::string rebuiltWhere;
    if (rebuiltAt) rebuiltWhere = where(rebuiltLines, *rebuiltAt, item.rebuiltLine);
    std::string& text = item.difference;
    if (originalAt) {
        text = "at " + hex4(*originalAt);
        // The line of the decompiled text that the compiled instruction
        // came from, where it is known and is not the line named below.
        item.originalLine = originalLines.lineOf(*originalAt);
        if (item.originalLine != 0 && item.originalLine != item.rebuiltLine) {
            formatAppend(text, " (line %u)", item.originalLine);
        }
        text += " the compiled script " + originalDoes;
    } else {
        text = "the compiled script " + originalDoes;
    }
    text += "; ";
    text += rebuiltAt ? rebuiltWhere + " " + rebuiltDoes : rebuiltLines.label() + " " + rebuiltDoes;
}

void compareFunction(const Function& original, const Function& rebuilt, ItemVerdict& item,
                     const SourceLines& originalLines, const SourceLines& rebuiltLines) {
    // The run of instructions that are the same, in a loop of its own: most
    // functions are the same throughout.
    const std::size_t common = std::min(original.code.size(), rebuilt.code.size());
    const Instruction* const x = original.code.data();
    const Instruction* const y = rebuilt.code.data();
    std::size_t sameRun = 0;
    while (sameRun < common && x[sameRun].opcode == y[sameRun].opcode && same(x[sameRun], y[sameRun])) {
        ++sameRun;
    }
    const std::size_t n = std::max(original.code.size(), rebuilt.code.size());
    for (std::size_t k = sameRun; k < n; ++k) {
        const Instruction* a = k < original.code.size() ? &original.code[k] : nullptr;
        const Instruction* b = k < rebuilt.code.size() ? &rebuilt.code[k] : nullptr;
        if (a != nullptr && b != nullptr && same(*a, *b)) continue;
        DifferenceKind kind = DifferenceKind::Instruction;
        if (a != nullptr && b != nullptr && a->opcode == b->opcode) {
            const bool jump = a->opcode == op::Jump || a->opcode == op::DoWhileTest ||
                              a->opcode == op::CondJump || a->opcode == op::Goto;
            kind = jump ? DifferenceKind::JumpTarget : DifferenceKind::Operand;
        }
        tell(item, kind, originalLines, rebuiltLines, a ? std::optional(a->offset) : std::nullopt,
             a ? describe(*a) : "has nothing more", b ? std::optional(b->offset) : std::nullopt,
             b ? describe(*b) : "has nothing more");
        return;
    }
}

// A jump to an instruction of its own function, whose place moves with the
// code in front of it.
bool jumpsWithin(const Instruction& in, std::uint32_t function) {
    return takesPlace(in.opcode) && in.opcode != op::GlobalRef && in.opcode != op::CallScript &&
           in.place.kind == Place::Kind::Instruction && in.place.record == function;
}

// The same but for where a jump within the function goes.
bool sameShape(const Instruction& a, const Instruction& b, std::uint32_t function) {
    if (jumpsWithin(a, function) && jumpsWithin(b, function)) return a.opcode == b.opcode;
    return same(a, b);
}

}  // namespace

// An instruction behind which the code does not go on to the next: the
// inserted code in front of the next one is not its block's.
bool leavesBlock(const Instruction& in) {
    return in.opcode == op::Jump || in.opcode == op::DoWhileTest || in.opcode == op::CondJump ||
           in.opcode == op::Goto || in.opcode == op::Return || in.opcode == op::EndFunction;
}

std::vector<std::size_t> differingInstructions(const Function& original, std::uint32_t function,
                                               const Function& rebuilt) {
    const std::span<const Instruction> a = original.code;
    const std::span<const Instruction> b = rebuilt.code;
    const std::size_t shorter = std::min(a.size(), b.size());
    std::size_t front = 0;
    std::size_t back = 0;
    if (a.size() != b.size()) {
        while (front < shorter && sameShape(a[front], b[front], function)) ++front;
        while (back < shorter - front && sameShape(a[a.size() - 1 - back], b[b.size() - 1 - back], function)) {
            ++back;
        }
    } else {
        // As long as each other: every instruction is paired with the one
        // at its own position, so that edits far apart stay apart.
        front = a.size();
    }
    const std::size_t runEnd = a.size() - back;  // a's run is [front, runEnd)

    // Where a's instruction k is paired in b, and where its target is.
    const auto partner = [&](std::size_t k) -> std::optional<std::size_t> {
        if (k < front) return k;
        if (k >= runEnd) return k - a.size() + b.size();
        return std::nullopt;
    };
    std::vector<std::size_t> differing;
    for (std::size_t k = 0; k < a.size(); ++k) {
        const std::optional<std::size_t> other = partner(k);
        if (!other) {
            differing.push_back(k);
            continue;
        }
        const Instruction& x = a[k];
        const Instruction& y = b[*other];
        if (!sameShape(x, y, function)) {
            differing.push_back(k);
            continue;
        }
        if (!jumpsWithin(x, function) || !jumpsWithin(y, function)) continue;
        // A target in the run is paired with nothing: it is the same only
        // at the same position.
        const std::size_t target = x.place.slot;
        const std::optional<std::size_t> pairedTarget = target < a.size() ? partner(target) : std::nullopt;
        const bool sameTarget = x.place.delta == y.place.delta &&
                                (pairedTarget ? *pairedTarget == y.place.slot : target == y.place.slot);
        if (!sameTarget) differing.push_back(k);
    }
    if (differing.empty() && a.size() != b.size() && !a.empty()) {
        // The rebuilt code has more between a[front - 1] and a[front]: it
        // belongs to the block that runs into it.
        const bool before = front > 0 && (front == a.size() || !leavesBlock(a[front - 1]));
        differing.push_back(before ? front - 1 : front);
    }
    return differing;
}

SourceLines::SourceLines(std::string label, std::string_view text,
                         std::vector<std::pair<std::uint16_t, std::uint32_t>> lines)
    : label_(std::move(label)), text_(text), lines_(std::move(lines)) {}

std::uint32_t SourceLines::lineOf(std::uint16_t offset) const {
    if (!sorted_) {
        std::stable_sort(lines_.begin(), lines_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        sorted_ = true;
    }
    const auto it = std::lower_bound(lines_.begin(), lines_.end(), offset,
                                     [](const auto& entry, std::uint16_t o) { return entry.first < o; });
    if (it == lines_.end() || it->first != offset) return 0;
    return it->second;
}

std::string SourceLines::quote(std::uint32_t line) const {
    if (line == 0) return {};
    if (lineStarts_.empty()) {
        lineStarts_.push_back(0);
        for (std::size_t at = text_.find('\n'); at != std::string_view::npos; at = text_.find('\n', at + 1)) {
            lineStarts_.push_back(at + 1);
        }
    }
    if (line > lineStarts_.size()) return {};
    const std::size_t begin = lineStarts_[line - 1];
    std::size_t end = text_.find('\n', begin);
    if (end == std::string_view::npos) end = text_.size();
    std::string_view shown = text_.substr(begin, end - begin);
    const std::size_t first = shown.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    shown = shown.substr(first, shown.find_last_not_of(" \t\r") - first + 1);
    if (shown.size() > kQuoteLength) return std::string(shown.substr(0, kQuoteLength)) + "...";
    return std::string(shown);
}

std::string describe(const Instruction& in) {
    std::string text;
    const std::string name(in.name);
    switch (in.opcode) {
    case op::Int32Lit:
        formatTo(text, "pushes the integer %lld", static_cast<long long>(in.number));
        return text;
    case op::StringLit:
        return "pushes the string \"" + escapeLiteral(in.text) + "\"";
    case op::GlobalRef:
        // A global kovrin has not named (its record lies behind the
        // reference, or nowhere) is told by where the reference points.
        if (in.name == kUnknownGlobal) {
            return "refers to the global at " + hex4(static_cast<std::uint32_t>(in.number)) +
                   ", which kovrin prints as " + name;
        }
        return "refers to the global " + name;
    case op::PredefStr:
    case op::PredefInt:
        return "refers to Telix's " + name;
    case op::LocalStrRef:
    case op::LocalIntRef:
        return std::string("refers to the ") + (in.opcode == op::LocalStrRef ? "str " : "int ") +
               (in.number < 0 ? "local " : "parameter ") + name;
    case op::LocalStr:
        formatTo(text, "declares the str local %s[%lld] holding \"%s\"", name.c_str(),
                 static_cast<long long>(in.number), escapeLiteral(in.text).c_str());
        return text;
    case op::LocalInt:
        formatTo(text, "declares the int local %s holding %lld", name.c_str(),
                 static_cast<long long>(in.number));
        return text;
    case op::CallBuiltin:
    case op::CallScript:
        return "calls " + name;
    case op::ArgsStart:
        return "begins a call's arguments";
    case op::EmptyValue:
        return "pushes an empty value";
    case op::AssignSwapped:
        return "assigns";
    case op::Assign:
        return "assigns, its operands in an order not told apart";
    case op::ExprStatement:
        return "ends an expression statement";
    case op::Return:
        return "returns";
    case op::EndFunction:
        return "ends the function";
    case op::Jump:
        return "ends its block with a jump to " + hex4(static_cast<std::uint32_t>(in.number));
    case op::CondJump:
        return "jumps to " + hex4(static_cast<std::uint32_t>(in.number)) +
               " when the condition is false";
    case op::DoWhileTest:
        return "jumps back to " + hex4(static_cast<std::uint32_t>(in.number)) +
               " when the condition is true";
    case op::Goto:
        return "jumps to " + hex4(static_cast<std::uint32_t>(in.number));
    default:
        break;
    }
    if (isUnaryOperator(in.opcode) || isBinaryOperator(in.opcode))
        return "applies \"" + std::string(opcodeInfo(in.opcode).spelling) + "\"";
    formatTo(text, "holds an instruction kovrin cannot read (%04X)", static_cast<unsigned>(in.opcode));
    return text;
}

namespace {

// A verdict with an item for every function and global of `original`, in
// file order, each told by `judgeFunction(i, item)` or `judgeGlobal(i,
// item)`: left alone, an item is faithful.
template <class JudgeFunction, class JudgeGlobal>
ScriptVerdict itemsInFileOrder(const CanonicalScript& original, JudgeFunction judgeFunction,
                               JudgeGlobal judgeGlobal) {
    ScriptVerdict verdict;
    verdict.functions = original.functions.size();
    verdict.globals = original.globals.size();

    struct Ordered {
        std::uint16_t offset;
        ItemVerdict item;
    };
    std::vector<Ordered> ordered;
    for (std::size_t i = 0; i < original.functions.size(); ++i) {
        const Function& function = original.functions[i];
        ItemVerdict item;
        item.name = function.name;
        item.isFunction = true;
        judgeFunction(i, item);
        ordered.push_back({function.offset, std::move(item)});
    }
    for (std::size_t i = 0; i < original.globals.size(); ++i) {
        const Global& global = original.globals[i];
        ItemVerdict item;
        item.name = global.name;
        item.isFunction = false;
        judgeGlobal(i, item);
        ordered.push_back({global.offset, std::move(item)});
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Ordered& a, const Ordered& b) { return a.offset < b.offset; });
    for (Ordered& o : ordered) verdict.items.push_back(std::move(o.item));
    return verdict;
}

}  // namespace

ScriptVerdict everyItemFaithful(const CanonicalScript& original) {
    return itemsInFileOrder(original, [](std::size_t, ItemVerdict&) {}, [](std::size_t, ItemVerdict&) {});
}

ScriptVerdict compareScripts(const CanonicalScript& original, const SourceLines& originalLines,
                             const CanonicalScript& rebuilt, const SourceLines& rebuiltLines) {
    ScriptVerdict verdict = itemsInFileOrder(
        original,
        [&](std::size_t i, ItemVerdict& item) {
            const Function& function = original.functions[i];
            if (i < rebuilt.functions.size()) {
                compareFunction(function, rebuilt.functions[i], item, originalLines, rebuiltLines);
            } else {
                tell(item, DifferenceKind::Missing, originalLines, rebuiltLines, function.offset,
                     "defines " + function.name, std::nullopt, "has no function in its place");
            }
        },
        [&](std::size_t i, ItemVerdict& item) {
            const Global& global = original.globals[i];
            if (i >= rebuilt.globals.size()) {
                tell(item, DifferenceKind::Missing, originalLines, rebuiltLines, global.offset,
                     describeGlobal(global), std::nullopt, "has no global in its place");
            } else if (!same(global, rebuilt.globals[i])) {
                const Global& other = rebuilt.globals[i];
                tell(item, DifferenceKind::Declaration, originalLines, rebuiltLines, global.offset,
                     describeGlobal(global), other.offset, describeGlobal(other));
            }
        });

    std::uint32_t line = 0;
    for (std::size_t i = original.functions.size(); i < rebuilt.functions.size(); ++i) {
        verdict.others.push_back(where(rebuiltLines, rebuilt.functions[i].offset, line) +
                                 " defines a function more than the compiled script has");
    }
    for (std::size_t i = original.globals.size(); i < rebuilt.globals.size(); ++i) {
        verdict.others.push_back(where(rebuiltLines, rebuilt.globals[i].offset, line) + " " +
                                 describeGlobal(rebuilt.globals[i]) +
                                 ", one more than the compiled script has");
    }
    if (original.mainIndex != rebuilt.mainIndex) {
        auto which = [](const CanonicalScript& script) {
            std::string text;
            if (!script.mainIndex) return std::string("none of its functions");
            formatTo(text, "its function number %u", static_cast<unsigned>(*script.mainIndex + 1));
            return text;
        };
        verdict.others.push_back("main is " + which(original) + " in the compiled script and " +
                                 which(rebuilt) + " in " + rebuiltLines.label());
    }
    return verdict;
}

}  // namespace kovrin::check
