#include "check/canonical.hpp"

#include <algorithm>
#include <array>
#include <bit>

#include "format/frame.hpp"
#include "format/record_tags.hpp"
#include "format/slc_header.hpp"
#include "names/predefined.hpp"
#include "names/symbol_table.hpp"
#include "reader/opcode_reader.hpp"
#include "support/key_index.hpp"

// Reading an operand is the walk's inner step: kept inline in both walks
// (the one that makes a form and the one that compares as it reads), but
// in the web module, which is built for size.
#if defined(__GNUC__) && !defined(__EMSCRIPTEN__)
#define KOVRIN_WALK_INLINE inline __attribute__((always_inline))
#else
#define KOVRIN_WALK_INLINE inline
#endif

namespace kovrin::check {

namespace {

// The entries of the walk (an instruction, a record or a filler byte) as
// the positions where they begin, which is all an offset needs to be
// resolved: a bit for every position in the first 64 KB of the code area
// (no 16-bit offset names one behind it) where an entry begins, a second
// bit where the entry is kept, and for every 64 positions the count of
// either in front of them. An offset falls in the entry that begins last
// at or before it; a kept entry means its own place, the n-th of the kept
// places, and a dropped one (a statement mark, a no-op, filler) the place
// of the kept entry that follows it. A record of every entry with its place,
// filled in backwards for the dropped ones, cost some twenty instructions
// for each of the million entries of two large scripts, and half of them
// are statement marks that no offset may ever name.
// The bits set in `bits`, counted in a few instructions in place: without
// an instruction of its own for this (the build does not assume one), the
// standard library's count is a call of a dozen and more.
constexpr std::uint32_t bitCount(std::uint64_t bits) {
    bits -= (bits >> 1) & 0x5555555555555555u;
    bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<std::uint32_t>((bits * 0x0101010101010101u) >> 56);
}

class EntryBits {
public:
    static constexpr std::size_t kPositions = std::size_t{1} << 16;

    void clear(std::size_t codeSize) {
        const std::size_t words = (std::min(codeSize, kPositions) + 63) / 64;
        starts_.assign(words, 0);
        kept_.assign(words, 0);
        keptBefore_.resize(words);
        covered_ = 0;
    }
    void mark(std::size_t position, bool kept) {
        if (position >= kPositions) return;
        const std::uint64_t bit = std::uint64_t{1} << (position % 64);
        starts_[position / 64] |= bit;
        if (kept) kept_[position / 64] |= bit;
    }
    // Made once every entry is marked: the counts, and how far the marks
    // go (found from the last bit set, which spares every mark a store).
    void count() {
        covered_ = 0;
        for (std::size_t w = starts_.size(); w-- > 0;) {
            if (starts_[w] != 0) {
                covered_ = w * 64 + 64 - static_cast<std::size_t>(std::countl_zero(starts_[w]));
                break;
            }
        }
        std::uint32_t kept = 0;
        for (std::size_t w = 0; w < kept_.size(); ++w) {
            keptBefore_[w] = kept;
            kept += bitCount(kept_[w]);
        }
    }
    static constexpr std::size_t kNone = ~std::size_t{0};
    // One past the last position marked: 0 when none was (once counted).
    std::size_t covered() const { return covered_; }
    // The kept entries that begin at or before `position` (below covered()).
    std::size_t keptUpTo(std::size_t position) const {
        return keptBefore_[position / 64] + bitCount(kept_[position / 64] & upTo(position));
    }
    bool kept(std::size_t position) const { return (kept_[position / 64] >> (position % 64) & 1) != 0; }
    // Whether an entry begins at `position` (below covered()).
    bool startsAt(std::size_t position) const { return (starts_[position / 64] >> (position % 64) & 1) != 0; }
    // Where the last entry at or before `position` (below covered()) begins;
    // kNone when none does.
    std::size_t lastStart(std::size_t position) const {
        std::size_t w = position / 64;
        std::uint64_t bits = starts_[w] & upTo(position);
        while (bits == 0) {
            if (w == 0) return kNone;
            bits = starts_[--w];
        }
        return w * 64 + 63 - static_cast<std::size_t>(std::countl_zero(bits));
    }

private:
    // The bits of the positions of a word up to this one, its own included
    // (2 << 63 is 0 in unsigned arithmetic, so the last bit takes all).
    static std::uint64_t upTo(std::size_t position) { return (std::uint64_t{2} << (position % 64)) - 1; }

    std::vector<std::uint64_t> starts_;
    std::vector<std::uint64_t> kept_;
    std::vector<std::uint32_t> keptBefore_;  // kept entries in front of each 64 positions
    std::size_t covered_ = 0;
};

// How an instruction works on the expression stack, for finding the two
// operand runs of an assignment.
enum class StackRole { Leaf, Unary, Binary, Assign, Marker, Call, Other };

constexpr StackRole stackRoleOf(Opcode opcode) {
    switch (opcodeInfo(opcode).stack) {
    case Stack::Leaf: return StackRole::Leaf;
    case Stack::Unary: return StackRole::Unary;
    case Stack::Binary: return StackRole::Binary;
    case Stack::Assign: return StackRole::Assign;
    case Stack::Marker: return StackRole::Marker;
    case Stack::Call: return StackRole::Call;
    case Stack::None: break;
    }
    return StackRole::Other;
}

// The role of every opcode, taken from the opcode table once: one look-up
// for each instruction of the walk, where there were two and a switch.
constexpr std::array<StackRole, op::Count> stackRoles() {
    std::array<StackRole, op::Count> roles{};
    for (std::size_t code = 0; code < op::Count; ++code) roles[code] = stackRoleOf(static_cast<Opcode>(code));
    return roles;
}

constexpr std::array<StackRole, op::Count> kStackRoles = stackRoles();

StackRole stackRole(Opcode opcode) { return opcode < op::Count ? kStackRoles[opcode] : StackRole::Other; }

// Puts every assignment's target first. The stack is followed through the
// runs of expression instructions only: any other instruction empties it, so
// an operand run never spans a statement, and an assignment whose operands
// do not both lie in its own run keeps its opcode (and counts as written).
void orderAssignments(std::span<Instruction> code) {
    struct Value {
        std::size_t start;  // slot of the first instruction of its run
        bool marker;
    };
    std::vector<Value> stack;
    // The two values on top become one, which begins where the lower one
    // does (or at `at`, when the stack holds too few).
    const auto combineTwo = [&stack](std::size_t at) {
        std::size_t start = at;
        for (int n = 0; n < 2 && !stack.empty(); ++n) {
            start = stack.back().start;
            stack.pop_back();
        }
        stack.push_back({start, false});
    };
    for (std::size_t i = 0; i < code.size(); ++i) {
        Instruction& in = code[i];
        switch (stackRole(in.opcode)) {
        case StackRole::Leaf:
            stack.push_back({i, false});
            break;
        case StackRole::Marker:
            stack.push_back({i, true});
            break;
        case StackRole::Unary:
            if (stack.empty()) stack.push_back({i, false});
            stack.back().marker = false;
            break;
        case StackRole::Binary:
            combineTwo(i);
            break;
        case StackRole::Assign: {
            if (stack.size() >= 2 && !stack.back().marker && !stack[stack.size() - 2].marker) {
                const bool wasAssign = in.opcode == op::Assign;
                const std::size_t top = stack.back().start;
                const std::size_t below = stack[stack.size() - 2].start;
                in.opcode = op::AssignSwapped;  // the target first, as 56 has it
                if (wasAssign) {
                    // Both runs lie in front of the assignment, behind
                    // everything still to be read: they swap in place.
                    std::rotate(code.begin() + static_cast<std::ptrdiff_t>(below),
                                code.begin() + static_cast<std::ptrdiff_t>(top),
                                code.begin() + static_cast<std::ptrdiff_t>(i));
                }
                stack.pop_back();
                stack.back() = {below, false};
            } else {
                combineTwo(i);
            }
            break;
        }
        case StackRole::Call: {
            std::size_t start = i;
            while (!stack.empty()) {
                const Value value = stack.back();
                stack.pop_back();
                start = value.start;
                if (value.marker) break;
            }
            stack.push_back({start, false});
            break;
        }
        case StackRole::Other:
            stack.clear();
            break;
        }
    }
}

// Per function: where each instruction that takes a place points, by the
// offset it holds; resolved once every record is known.
struct Pending {
    std::uint32_t function;
    std::uint32_t slot;
    std::uint16_t target;
};

// The walk's own tables, none of which is in its result: the entries'
// positions, the places of the kept ones, the references. For a 64 KB script they take about a megabyte, which the system
// hands out afresh, page by page, every time it is asked for anew; so
// they are kept from one script to the next (one set for each thread).
struct WalkTables {
    EntryBits entries;
    std::vector<Place> kept;          // the place of each kept entry, in their order
    std::vector<Pending> pending;
    std::vector<std::size_t> functionStarts;  // where each function's instructions begin
    // Whether each function holds a 21, the one assignment whose operands
    // are put in the other order: in a function without one, putting
    // assignments in order changes nothing (a 56 stays a 56), so it is
    // left out. The compiler writes every assignment as a 56: the rebuilt
    // script never needs it.
    std::vector<std::uint8_t> hasAssign;

    void clear(std::size_t codeSize) {
        entries.clear(codeSize);
        kept.clear();
        pending.clear();
        functionStarts.clear();
        hasAssign.clear();
    }
};

// What the walk does with an instruction's operand, and how its opcode
// folds into the one of the equal encodings that the canonical form keeps.
enum class Fold : std::uint8_t {
    Plain,             // the operand as it stands
    Dropped,           // a statement mark or a no-op: an entry, not an instruction
    Unreadable,        // the decompiler cannot read it: the walk stops there
    Return,            // the jump the reader left behind it is read, and dropped
    ReaderJump,        // a continue or break: the jump the reader took, as the goto it is
    NoOperand,         // an end of function, an empty value: nothing is kept
    IntLiteral,        // one literal of the value, whatever its width
    GlobalReference,   // 29 and 30 are one reference, named
    StringLiteral,     // the length field is dropped: only the text counts
    ScriptCall,        // named as the function called
    BuiltinCall,       // named as the built-in
    TelixVariable,     // named as Telix's variable
    LocalDeclaration,  // names the local it declares
    LocalReference,    // names the local or parameter
};

// The common instructions (an operand kept as it stands, an integer
// literal of any width, a global reference) are read in one dispatch on
// `quick`; the others go through every fold (Walker::operand), three
// dispatches in turn.
enum class Quick : std::uint8_t {
    Other,      // through Walker::operand
    None,       // no operand, kept as it is
    U8,         // the operand kept as it stands
    U16,
    I16,
    I32,
    IntU8,      // an integer literal, folded
    IntI16,
    GlobalU16,  // a global reference, folded (named through Walker::operand)
};

// What the walk asks of every instruction, taken from the opcode table
// once: the shape of its operand, what becomes of it, whether (its opcode
// folded) it points somewhere that becomes a place, and its quick way if
// it has one. Five bytes, so that a row is read in one or two loads.
struct WalkStep {
    Operand shape = Operand::None;
    Fold fold = Fold::Plain;
    bool pending = false;
    bool assign = false;  // a 21 (see WalkTables::hasAssign)
    Quick quick = Quick::Other;
};

constexpr WalkStep kUnreadableStep{Operand::None, Fold::Unreadable, false, false, Quick::Other};

constexpr Quick quickOf(Operand shape, Fold fold) {
    if (fold == Fold::Plain) {
        switch (shape) {
        case Operand::None: return Quick::None;
        case Operand::U8: return Quick::U8;
        case Operand::U16:
        case Operand::Target: return Quick::U16;
        case Operand::I16: return Quick::I16;
        case Operand::I32: return Quick::I32;
        default: return Quick::Other;
        }
    }
    if (fold == Fold::IntLiteral && shape == Operand::U8) return Quick::IntU8;
    if (fold == Fold::IntLiteral && shape == Operand::I16) return Quick::IntI16;
    if (fold == Fold::GlobalReference && shape == Operand::U16) return Quick::GlobalU16;
    return Quick::Other;
}

constexpr Fold foldOf(Opcode opcode) {
    switch (opcode) {
    case op::StatementStart:
    case op::NoEffect: return Fold::Dropped;
    case op::Return: return Fold::Return;
    case op::Continue:
    case op::Break: return Fold::ReaderJump;
    case op::EndFunction:
    case op::EmptyValue: return Fold::NoOperand;
    default: break;
    }
    if (opcodeInfo(opcode).mnemonic == nullptr || inSet(opcode, kGlobalRecord)) return Fold::Unreadable;
    switch (opcode) {
    case op::Int8Lit:
    case op::Int16Lit: return Fold::IntLiteral;
    case op::GlobalRef:
    case op::GlobalRef2: return Fold::GlobalReference;
    case op::StringLit: return Fold::StringLiteral;
    case op::CallScript: return Fold::ScriptCall;
    case op::CallBuiltin: return Fold::BuiltinCall;
    case op::PredefStr:
    case op::PredefInt: return Fold::TelixVariable;
    case op::LocalInt:
    case op::LocalStr: return Fold::LocalDeclaration;
    case op::LocalStrRef:
    case op::LocalIntRef: return Fold::LocalReference;
    default: return Fold::Plain;
    }
}

constexpr std::array<WalkStep, op::Count> walkSteps() {
    std::array<WalkStep, op::Count> steps{};
    for (std::size_t code = 0; code < op::Count; ++code) {
        const auto opcode = static_cast<Opcode>(code);
        steps[code].shape = opcodeInfo(opcode).operand;
        steps[code].fold = foldOf(opcode);
        steps[code].pending = opcode == op::Goto || opcode == op::Jump || opcode == op::CondJump ||
                              opcode == op::DoWhileTest || opcode == op::GlobalRef ||
                              opcode == op::GlobalRef2 || opcode == op::CallScript ||
                              opcode == op::Continue || opcode == op::Break;
        steps[code].assign = opcode == op::Assign;
        steps[code].quick = quickOf(steps[code].shape, steps[code].fold);
    }
    return steps;
}

constexpr std::array<WalkStep, op::Count> kWalkSteps = walkSteps();

class Walker {
public:
    // `expected` null: the walk makes the script's canonical form (run()).
    // Otherwise it compares the script with `expected` as it reads it
    // (matches()).
    Walker(const SlcHeader& header, std::span<const std::uint8_t> code, WalkTables& tables, bool named,
           const CanonicalScript* expected = nullptr)
        : header_(header), reader_(code, nullptr), tables_(tables), named_(named), expected_(expected) {
        tables_.clear(code.size());
    }

    CanonicalScript run();
    bool matches();

private:
    // `Matching`: compared with expected_ as it is read (a walk of its own,
    // so that neither pays for the other's tests).
    template <bool Matching>
    bool function(Opcode first, std::uint16_t offset, std::size_t position);
    // Reads the operand of `in.opcode`, just read at `position`, into `in`
    // and folds the opcode as `step` says; false for an instruction the
    // decompiler cannot read.
    KOVRIN_WALK_INLINE bool operand(Instruction& in, std::size_t position, WalkStep step);
    // Reads the records up to codeSize, or as far as the walk goes.
    void records();
    // Where `target` points, once every record is read.
    Place placeOf(std::uint16_t target) const;
    void resolve();

    const SlcHeader& header_;
    OpcodeReader reader_;
    CanonicalScript script_;
    WalkTables& tables_;
    const bool named_;  // whether instructions get names
    const CanonicalScript* const expected_;
    bool matching_ = true;  // nothing read differs from expected_ so far
    EntryBits& entries_ = tables_.entries;
    std::vector<Place>& kept_ = tables_.kept;
    std::vector<Pending>& pending_ = tables_.pending;

    // The name of the global whose record is at `offset`, made at its record.
    std::string_view nameGlobal(std::string_view prefix, std::uint16_t offset);
    // A built-in function's name, made once for each one called.
    std::string_view builtinName(std::uint16_t code);
    // The name of the function called at `offset`, kept once for each.
    std::string_view calledName(std::uint16_t offset);
    // "fp" and the parameter's number, kept once for each number.
    std::string_view parameterName(int number);

    SymbolTable globalNames_;
    SymbolTable functionNames_;
    SymbolTable localNames_;
    // The names of the tables above as the store keeps them, by their
    // index in the table.
    std::vector<std::string_view> globalNameViews_;
    std::vector<std::string_view> localNameViews_;
    // Names made once each: built-ins by code, called functions by offset,
    // parameters by number.
    KeyIndex builtinIndex_;
    KeyIndex calledIndex_;
    KeyIndex parameterIndex_;
    std::vector<std::string_view> builtinNames_;
    std::vector<std::string_view> calledNames_;
    std::vector<std::string_view> parameterNames_;
    std::shared_ptr<TextStore> texts_ = std::make_shared<TextStore>();
    std::shared_ptr<std::vector<Instruction>> instructions_ = std::make_shared<std::vector<Instruction>>();
    LocalFrame frame_;
};

std::string_view Walker::nameGlobal(std::string_view prefix, std::uint16_t offset) {
    const int known = globalNames_.size();
    const std::string_view name = generateName(prefix, globalNames_, offset);
    if (globalNames_.size() > known) globalNameViews_.push_back(texts_->keep(name));
    return name;
}

// The three name caches below are found by key in a hashed index, not a
// sorted vector: a script can call thousands of different offsets or
// codes, and putting each new one in its place in a vector moved all the
// ones behind it.
std::string_view Walker::builtinName(std::uint16_t code) {
    if (const int known = builtinIndex_.find(code); known >= 0) return builtinNames_[static_cast<std::size_t>(known)];
    builtinIndex_.insert(code, static_cast<int>(builtinNames_.size()));
    return builtinNames_.emplace_back(texts_->keep(predefFuncName(code)));
}

std::string_view Walker::calledName(std::uint16_t offset) {
    // A function's name is given at its first call or at its record, and
    // stays: what one call of an offset is named, every call of it is.
    if (const int known = calledIndex_.find(offset); known >= 0) return calledNames_[static_cast<std::size_t>(known)];
    calledIndex_.insert(offset, static_cast<int>(calledNames_.size()));
    return calledNames_.emplace_back(texts_->keep(calledFunctionName(functionNames_, offset, header_.mainOffset)));
}

std::string_view Walker::parameterName(int number) {
    const auto key = static_cast<std::uint16_t>(number);
    if (const int known = parameterIndex_.find(key); known >= 0) return parameterNames_[static_cast<std::size_t>(known)];
    parameterIndex_.insert(key, static_cast<int>(parameterNames_.size()));
    return parameterNames_.emplace_back(texts_->keep(paramName(number)));
}

void Walker::records() {
    // About one instruction (one kept entry) for every three or four bytes
    // of code: room for them is made once (if a script has more, they are
    // moved once more).
    const std::size_t expected = std::min<std::size_t>(reader_.code().size(), header_.codeSize) / 3;
    kept_.reserve(expected);
    // (Compared with an expected script, no instruction is kept.)
    if (expected_ == nullptr) instructions_->reserve(expected);
    while (reader_.codePos() < header_.codeSize) {
        const std::uint16_t offset = reader_.codePos();
        const std::size_t position = reader_.position();
        const std::optional<Opcode> tag = reader_.readOpcode();
        if (!tag) break;
        if (*tag == op::StatementStart) {
            entries_.mark(position, false);
        } else if (recordKind(*tag) == RecordKind::Global) {
            Global global;
            global.offset = offset;
            if (*tag == op::GlobalInt) {
                global.value = reader_.readI32();
                global.name = nameGlobal("Gint", offset);
            } else {
                global.isString = true;
                global.size = *tag == op::GlobalStr8 ? reader_.readU8() : reader_.readU16();
                reader_.readText(static_cast<std::size_t>(global.size) + 1, global.text);
                global.name = nameGlobal("Gstring", offset);
            }
            Place place;
            place.kind = Place::Kind::Global;
            place.record = static_cast<std::uint32_t>(script_.globals.size());
            entries_.mark(position, true);
            kept_.push_back(place);
            if (expected_ != nullptr &&
                (place.record >= expected_->globals.size() || !same(global, expected_->globals[place.record]))) {
                matching_ = false;
                break;
            }
            script_.globals.push_back(std::move(global));
        } else if (recordKind(*tag) == RecordKind::Function) {
            const bool whole =
                expected_ == nullptr ? function<false>(*tag, offset, position) : function<true>(*tag, offset, position);
            if (!whole || !matching_) break;
        } else {
            script_.stoppedAt = offset;
            script_.stoppedOn = *tag;
            script_.stoppedBetweenRecords = true;
            break;
        }
    }
}

CanonicalScript Walker::run() {
    records();
    resolve();
    std::vector<Instruction>& code = *instructions_;
    const std::vector<std::size_t>& starts = tables_.functionStarts;
    for (std::size_t f = 0; f < script_.functions.size(); ++f) {
        const std::size_t end = f + 1 < starts.size() ? starts[f + 1] : code.size();
        const std::span<Instruction> own(code.data() + starts[f], end - starts[f]);
        if (tables_.hasAssign[f] != 0) orderAssignments(own);
        script_.functions[f].code = own;
    }
    script_.instructions = std::move(instructions_);
    script_.texts = std::move(texts_);
    return std::move(script_);
}

template <bool Matching>
bool Walker::function(Opcode first, std::uint16_t offset, std::size_t position) {
    const auto index = static_cast<std::uint32_t>(script_.functions.size());
    Function& function = script_.functions.emplace_back();
    function.offset = offset;
    function.name = functionRecordName(functionNames_, offset, header_.mainOffset);
    if (offset == header_.mainOffset && !script_.mainIndex) script_.mainIndex = index;
    localNames_.clear();
    localNameViews_.clear();
    frame_.clear();

    // The instructions of every function are gathered in one table of the
    // script's, in their order; the function views its own run of them
    // once the walk is done. Gathered for each function in a table of the
    // walk's and copied into the function, every instruction was written
    // twice (a sixth of the walk).
    std::vector<Instruction>& code = *instructions_;
    tables_.functionStarts.push_back(code.size());
    std::uint8_t& hasAssign = tables_.hasAssign.emplace_back(0);
    Place place;
    place.kind = Place::Kind::Instruction;
    place.record = index;
    place.slot = 0;  // the instructions kept so far
    // The expected function's instructions (none where it has no such
    // function, so that the first instruction differs).
    const std::span<const Instruction> expected =
        Matching && index < expected_->functions.size() ? expected_->functions[index].code
                                                         : std::span<const Instruction>();
    // Compared with an expected script, an instruction is read into one
    // record of the walk's, compared and left: the function's instructions
    // match only if as many as expected are read.
    const auto finish = [&](bool whole) {
        if constexpr (Matching) matching_ = matching_ && place.slot == expected.size();
        return whole;
    };
    Instruction scratch;
    Opcode opcode = first;
    std::uint16_t at = offset;
    std::size_t from = position;
    while (true) {
        const WalkStep step = opcode < op::Count ? kWalkSteps[opcode] : kUnreadableStep;
        if (step.fold == Fold::Dropped) {
            entries_.mark(from, false);
        } else {
            entries_.mark(from, true);
            kept_.push_back(place);
            // (The scratch record's place and name are never set: they
            // stay empty. operand() sets its number where it reads one.)
            Instruction& in = Matching ? scratch : code.emplace_back();
            if constexpr (Matching) {
                in.number = 0;
                in.text = {};
            }
            in.opcode = opcode;
            in.offset = at;
            hasAssign |= static_cast<std::uint8_t>(step.assign);
            bool readable = true;
            switch (step.quick) {
            case Quick::None:
                break;
            case Quick::U8:
                in.number = reader_.readU8();
                break;
            case Quick::U16:
                in.number = reader_.readU16();
                break;
            case Quick::I16:
                in.number = reader_.readI16();
                break;
            case Quick::I32:
                in.number = reader_.readI32();
                break;
            case Quick::IntU8:
                in.opcode = op::Int32Lit;
                in.number = reader_.readU8();
                break;
            case Quick::IntI16:
                in.opcode = op::Int32Lit;
                in.number = reader_.readI16();
                break;
            case Quick::GlobalU16:
                if (named_) {
                    readable = operand(in, from, step);
                    break;
                }
                in.opcode = op::GlobalRef;
                in.number = reader_.readU16();
                break;
            case Quick::Other:
                readable = operand(in, from, step);
                break;
            }
            if (step.pending) {
                pending_.push_back({index, place.slot, static_cast<std::uint16_t>(in.number)});
            }
            if constexpr (Matching) {
                // (A 21 whose operands the expected form has turned round
                // is read in its own order, and differs at the latest at
                // the 21, which the form holds as a 56.)
                if (place.slot >= expected.size() || !sameBesidesPlace(in, expected[place.slot])) {
                    matching_ = false;
                    return false;
                }
            }
            ++place.slot;
            if (!readable) {
                script_.stoppedAt = at;
                script_.stoppedOn = opcode;
                return finish(false);
            }
        }
        if (opcode == op::EndFunction || !(reader_.codePos() < 0xFFFF)) return finish(true);
        at = reader_.codePos();
        from = reader_.position();
        const std::optional<Opcode> next = reader_.readOpcode();
        if (!next) return finish(false);
        opcode = *next;
    }
}

KOVRIN_WALK_INLINE bool Walker::operand(Instruction& in, std::size_t position, const WalkStep step) {
    switch (step.fold) {
    case Fold::Unreadable:
        return false;
    case Fold::Return:
        // A return's jump is read and belongs to it.
        if (reader_.peekByte() == kJumpByte) {
            reader_.readU8();
            reader_.readU16();
        }
        return true;
    case Fold::ReaderJump: {
        // The reader has taken the jump: '+' at `position`, its target in
        // the two bytes behind it.
        const std::span<const std::uint8_t> code = reader_.code();
        in.opcode = op::Goto;
        in.number = static_cast<std::uint16_t>(code[position + 1] | (code[position + 2] << 8));
        return true;
    }
    default:
        break;
    }
    std::int64_t number = 0;
    switch (step.shape) {
    case Operand::None:
        break;
    case Operand::U8:
        number = reader_.readU8();
        break;
    case Operand::U16:
    case Operand::Target:
        number = reader_.readU16();
        break;
    case Operand::I16:
        number = reader_.readI16();
        break;
    case Operand::I32:
        number = reader_.readI32();
        break;
    case Operand::Text8:
    case Operand::Text16: {
        number = step.shape == Operand::Text16 ? reader_.readU16() : reader_.readU8();
        const std::span<const std::uint8_t> stored = reader_.readSpan(static_cast<std::size_t>(number) + 1);
        // Compared with an expected script, the text is only compared and
        // left: viewed where it stands when its one zero byte is the last
        // (as a compiler writes it), kept without its zero bytes otherwise.
        if (expected_ != nullptr && !stored.empty() && stored.back() == 0) {
            const std::size_t size = stored.size() - 1;
            std::size_t i = 0;
            while (i < size && stored[i] != 0) ++i;
            if (i == size) {
                in.text = std::string_view(reinterpret_cast<const char*>(stored.data()), size);
                break;
            }
        }
        in.text = texts_->keepStored(stored);
        break;
    }
    }
    if (step.fold == Fold::NoOperand) return true;
    in.number = number;
    // The folds, in one dispatch; the names only where they are given.
    switch (step.fold) {
    case Fold::IntLiteral:
        in.opcode = op::Int32Lit;
        return true;
    case Fold::GlobalReference: {
        in.opcode = op::GlobalRef;
        if (!named_) return true;
        const int known = globalNames_.find(static_cast<std::uint16_t>(in.number));
        in.name = known < 0 ? std::string_view(kUnknownGlobal) : globalNameViews_[static_cast<std::size_t>(known)];
        return true;
    }
    case Fold::StringLiteral:
        in.number = 0;  // the length field: only the text counts
        return true;
    case Fold::ScriptCall: {
        // A function is named at its first call when that comes before its
        // record, and every function's name is the same in either walk.
        // (Compared with an expected script, no name is needed.)
        if (expected_ != nullptr) return true;
        const std::string_view name = calledName(static_cast<std::uint16_t>(in.number));
        if (named_) in.name = name;
        return true;
    }
    default:
        break;
    }
    if (!named_) return true;
    switch (step.fold) {
    case Fold::BuiltinCall:
        in.name = builtinName(static_cast<std::uint16_t>(in.number));
        break;
    case Fold::TelixVariable: {
        std::string spare;
        const std::string_view name = predefVariableName(in.opcode, static_cast<unsigned>(in.number), spare);
        // A table's own name lives as long as the program; only a made-up
        // one needs keeping.
        in.name = name.data() == spare.data() ? texts_->keep(name) : name;
        break;
    }
    case Fold::LocalDeclaration: {
        const std::uint16_t key = frame_.declare(in.opcode, static_cast<unsigned>(in.number));
        const int known = localNames_.size();
        const std::string_view name = generateName(in.opcode == op::LocalInt ? "Lint" : "Lstring", localNames_, key);
        if (localNames_.size() > known) localNameViews_.push_back(texts_->keep(name));
        in.name = localNameViews_[static_cast<std::size_t>(localNames_.find(key))];
        break;
    }
    case Fold::LocalReference: {
        const FrameReference ref = frameReference(static_cast<std::int16_t>(in.number));
        if (ref.local) {
            const int known = localNames_.find(ref.localKey);
            in.name = known < 0 ? std::string_view(kUnknownLocal) : localNameViews_[static_cast<std::size_t>(known)];
        } else {
            in.name = parameterName(ref.parameter + 1);
        }
        break;
    }
    default:
        break;
    }
    return true;
}

// Offsets become places. An offset on a dropped entry means what follows
// it; one inside an entry means that entry and how far into it.
Place Walker::placeOf(std::uint16_t target) const {
    const std::size_t end = reader_.position();
    const std::size_t covered = entries_.covered();
    Place place;
    if (target < covered && entries_.startsAt(target)) {
        // Where nearly every offset points: the first byte of an entry
        // (a statement mark, an instruction, a record), no search needed.
        const std::size_t k = entries_.keptUpTo(target) - (entries_.kept(target) ? 1 : 0);
        if (k < kept_.size()) place = kept_[k];
        return place;
    }
    // The target falls in the entry that begins last at or before it.
    const std::size_t at =
        covered == 0 ? EntryBits::kNone : entries_.lastStart(std::min<std::size_t>(target, covered - 1));
    if (at == EntryBits::kNone) {
        place.kind = Place::Kind::Beyond;  // no entry at or before it: cannot happen from 0
    } else if (at == covered - 1 && target >= end) {
        // Behind the last entry and past the end of the walk.
        place.kind = Place::Kind::Beyond;
        place.delta = static_cast<std::uint32_t>(target - end);
    } else {
        // A kept entry is the last kept one up to it; a dropped one
        // means the kept entry behind it, if any.
        const std::size_t keptUpTo = entries_.keptUpTo(at);
        const std::size_t k = entries_.kept(at) ? keptUpTo - 1 : keptUpTo;
        if (k < kept_.size()) place = kept_[k];
        place.delta = static_cast<std::uint32_t>(target - at);
    }
    return place;
}

void Walker::resolve() {
    entries_.count();
    for (const Pending& p : pending_) {
        (*instructions_)[tables_.functionStarts[p.function] + p.slot].place = placeOf(p.target);
    }
}

bool Walker::matches() {
    records();
    // Where the walk stopped early does not count, as in a comparison of
    // the forms: only what it read does.
    if (!matching_ || script_.functions.size() != expected_->functions.size() ||
        script_.globals.size() != expected_->globals.size() || script_.mainIndex != expected_->mainIndex) {
        return false;
    }
    // Where each instruction points: only now is every record known.
    entries_.count();
    for (const Pending& p : pending_) {
        if (placeOf(p.target) != expected_->functions[p.function].code[p.slot].place) return false;
    }
    return true;
}

}  // namespace

char* TextStore::room(std::size_t size) {
    if (used_ + size > blockSize_) {
        // Blocks grow from a small one, so that a small script takes
        // little; they are not cleared, as every byte is written before it
        // is read. A text longer than a block (none of an instruction's is)
        // fills a block of its own.
        blockSize_ = blocks_.empty() ? kFirstBlock : std::min(blockSize_ * 2, kBlock);
        blockSize_ = std::max(blockSize_, size);
        blocks_.push_back(std::unique_ptr<char[]>(new char[blockSize_]));
        used_ = 0;
    }
    char* at = blocks_.back().get() + used_;
    used_ += size;
    return at;
}

std::string_view TextStore::keep(std::string_view text) {
    if (text.empty()) return {};
    char* at = room(text.size());
    std::copy(text.begin(), text.end(), at);
    return {at, text.size()};
}

std::string_view TextStore::keepStored(std::span<const std::uint8_t> stored) {
    if (stored.empty()) return {};
    char* const begin = room(stored.size());
    char* at = begin;
    for (const std::uint8_t b : stored) {
        if (b != 0) *at++ = static_cast<char>(b);
    }
    return {begin, static_cast<std::size_t>(at - begin)};
}

bool isUnreadable(Opcode opcode) {
    return opcodeInfo(opcode).mnemonic == nullptr || inSet(opcode, kGlobalRecord);
}

bool isCompiledScript(std::span<const std::uint8_t> file) {
    SlcHeader header;
    return header.parse(file) && header.isValid();
}

namespace {

// The walk's tables, kept from one script to the next (WalkTables).
WalkTables& walkTables() {
    thread_local WalkTables tables;
    return tables;
}

}  // namespace

CanonicalScript canonicalForm(std::span<const std::uint8_t> file, InstructionNames names) {
    SlcHeader header;
    header.parse(file);
    return Walker(header, file.subspan(std::min(file.size(), kSlcHeaderSize)), walkTables(),
                  names == InstructionNames::Given)
        .run();
}

bool hasCanonicalForm(std::span<const std::uint8_t> file, const CanonicalScript& expected) {
    SlcHeader header;
    header.parse(file);
    return Walker(header, file.subspan(std::min(file.size(), kSlcHeaderSize)), walkTables(), false, &expected)
        .matches();
}

}  // namespace kovrin::check
