#include "compiler/script_compiler.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "compiler/blank_lines.hpp"
#include "compiler/code_buffer.hpp"
#include "compiler/diagnostics.hpp"
#include "compiler/expression.hpp"
#include "compiler/folded_name_map.hpp"
#include "compiler/lexer.hpp"
#include "compiler/suggestion.hpp"
#include "names/literal.hpp"
#include "names/predefined.hpp"
#include "names/symbol_table.hpp"
#include "support/ascii_case.hpp"
#include "format/opcodes.hpp"
#include "format/slc_header.hpp"

// A function kept out of line, where inlining would grow a recursive frame.
#if defined(__GNUC__) || defined(__clang__)
#define KOVRIN_OUT_OF_LINE [[gnu::noinline]]
#elif defined(_MSC_VER)
#define KOVRIN_OUT_OF_LINE __declspec(noinline)
#else
#define KOVRIN_OUT_OF_LINE
#endif

namespace kovrin::compiler {

namespace {

// Every name of a script, the keywords and Telix's own names alike, is
// taken without regard to case.
template <typename T>
using NameMap = std::unordered_map<std::string_view, T, FoldedHash, FoldedEqual>;

constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kMaxCode = 0xFFFF;
constexpr int kMaxLocalStorage = 32767;
// The main offset of a script without main: no function begins there.
constexpr std::uint16_t kNoMain = 0xFFFF;

struct Global {
    enum class Kind : std::uint8_t { Int, Str, Function } kind;
    std::uint16_t offset = 0;     // variables: the record's offset
    std::uint32_t function = 0;   // functions: index in functions_
};

struct Function {
    bool defined = false;
    std::uint16_t offset = 0;
    std::uint32_t line = 0, column = 0;  // first use, for "undeclared"
    std::uint32_t callerIndex = 0;       // the function of the first use
    std::uint32_t parameters = 0;        // as its definition declares them
    std::string_view name;
};

struct Local {
    bool isStr;
    std::int16_t operand;  // negative: a local's key; else a parameter's position
};

// What a name used in an expression stands for, in one entry for every
// spelling of it: a local or parameter of the function being compiled, a
// global or function of the script, one of Telix's names.
struct NameUse {
    std::uint32_t localScope = 0;    // the function whose local it is (Compiler::localScope_); 0: none
    Local local{};
    std::uint32_t global = 0;        // the global or function of the script: 1 + its index in globals_; 0: none
    bool telixLooked = false;        // the three below are known, for the entry's own spelling
    bool fallbackText = false;       // the name holds a colon: Telix's names below are for this spelling only
    std::optional<PredefVariable> predefVariable;
    std::optional<std::uint16_t> predefFunc;
    bool reported = false;                 // an undeclared name: reported, last in reportedIn
    std::uint32_t reportedIn = 0;
};
using NameUses = FoldedNameMap<NameUse>;

struct Label {
    bool defined = false;
    bool usedAhead = false;  // a goto before the label jumps to it
    std::uint16_t offset = 0;
    std::uint32_t line = 0, column = 0;  // first use
};

struct Loop {
    bool isDo;
    std::uint16_t start;  // a while loop: where its condition begins
    std::vector<std::size_t> breaks;
    std::vector<std::size_t> continues;
    std::uint32_t column = 0;  // a do loop: the column of its "do"
    bool stepAhead = false;    // a for loop with a step: continue jumps ahead to it
};

// A reference to a name that no declaration before it made: a global
// declared further on, or a mistake, settled once the whole source is read.
struct ForwardGlobal {
    std::string_view name;
    std::uint32_t line, column;
    std::uint32_t function;  // the function it is used in, for one error per name and function
    std::uint16_t offset = 0;
};

struct Fixup {
    std::size_t at;  // byte index of a 2-byte operand
    std::string_view label;
};

class Compiler final : public NameResolver {
public:
    explicit Compiler(std::string_view source)
        : lexer_(source, diagnostics_), expressions_(lexer_, diagnostics_, *this), blankLines_(lexer_, code_) {
        code_.reserveFor(source.size());
    }

    Compiled run();

    void variable(const Token& token, std::string_view name, Node& out) override;
    void callee(const Token& token, std::string_view name, Node& out) override;

private:
    // Top level
    void globalDeclaration();
    void settleForwardGlobals();
    void checkArgumentCounts();
    std::string didYouMean(std::string_view name, std::uint32_t function) const;
    bool lateByte(std::size_t at) const;
    void function(const Token& name);
    bool declaredName(const Token& token, bool global);
    NameUses::Entry& use(std::string_view name) {
        bool fresh = false;
        return uses_.get(name, fresh);
    }
    // The same for the name `token` is, with the tag the lexer made for it.
    NameUses::Entry& use(const Token& token, std::string_view name) {
        bool fresh = false;
        return uses_.get(name, fresh, token.nameTag);
    }
    bool isLocal(const NameUse& use) const { return use.localScope == localScope_; }
    void declareLocal(std::string_view name, Local local) {
        NameUse& entry = use(name).value;
        entry.localScope = localScope_;
        entry.local = local;
    }
    void declareGlobal(std::string_view name, Global global) { declareGlobal(use(name).value, name, global); }
    // The same where the name's entry is at hand.
    void declareGlobal(NameUse& entry, std::string_view name, Global global) {
        globals_.push_back({name, global});
        entry.global = static_cast<std::uint32_t>(globals_.size());
    }
    const Global* globalOf(const NameUse& entry) const {
        return entry.global != 0 ? &globals_[entry.global - 1].second : nullptr;
    }
    const Global* globalNamed(std::string_view name) { return globalOf(use(name).value); }
    KOVRIN_OUT_OF_LINE void laterFunction(const Token& token, std::string_view name, NameUse& entry, Node& out);
    void telixNames(NameUses::Entry& entry, std::string_view name, std::optional<PredefVariable>& variable,
                    std::optional<std::uint16_t>& func);

    // Statements; each returns false when it stopped at an error it reported.
    // `thenPart`: the block is the body of an if, so that an "else" inside
    // it shows where its '}' is missing.
    KOVRIN_OUT_OF_LINE void block(int depth, bool thenPart = false);
    // `isBody`: the statement is the body of an if, an else, a while or a
    // do, whose braces are no level of their own; a block standing among
    // statements is one.
    // `thenPart`: the body of an if, in front of a possible else.
    void statement(int depth, bool isBody = false, bool thenPart = false);
    KOVRIN_OUT_OF_LINE bool simpleStatement(const Token& token);
    KOVRIN_OUT_OF_LINE void tooDeep(const Token& token);
    KOVRIN_OUT_OF_LINE bool localDeclaration();
    KOVRIN_OUT_OF_LINE bool strVariable(const Token& name, Opcode record, std::size_t capacity);
    KOVRIN_OUT_OF_LINE bool ifStatement(int depth, const Token& keyword);
    KOVRIN_OUT_OF_LINE bool whileStatement(int depth, const Token& keyword);
    KOVRIN_OUT_OF_LINE bool doStatement(int depth, const Token& keyword);
    KOVRIN_OUT_OF_LINE bool forStatement(int depth, const Token& keyword);
    KOVRIN_OUT_OF_LINE void guardForwardTarget(std::uint32_t line);
    KOVRIN_OUT_OF_LINE bool jumpStatement(const Token& keyword);
    KOVRIN_OUT_OF_LINE bool returnStatement(const Token& keyword);
    KOVRIN_OUT_OF_LINE bool gotoStatement(const Token& keyword);
    KOVRIN_OUT_OF_LINE void label(const Token& name);
    void mark(std::uint32_t line) { blankLines_.mark(line); }
    KOVRIN_OUT_OF_LINE void guardFirstJump(std::uint32_t line);
    KOVRIN_OUT_OF_LINE bool condition(const Token& keyword, bool mayBeEmpty);
    // The token of `kind`, taken; else false, with a message that `what`
    // is missing (out of line, so that the common case costs no frame).
    bool expect(Tok kind, const char* what) {
        if (lexer_.peek().kind != kind) return missing(what);
        lexer_.next();
        return true;
    }
    KOVRIN_OUT_OF_LINE bool missing(const char* what);
    KOVRIN_OUT_OF_LINE void skipStatement();
    KOVRIN_OUT_OF_LINE void skipStatement(const Token& first);
    KOVRIN_OUT_OF_LINE bool functionHeaderAhead();
    std::size_t jumpHole(Opcode opcode, std::uint32_t line);
    void patchHere(std::size_t at) { code_.patch16(at, code_.offset()); }
    // Reports, once, code grown past what 16-bit offsets reach.
    void checkSize(const Token& at) {
        if (code_.size() > kMaxCode && !sizeReported_) tooLarge(at);
    }
    KOVRIN_OUT_OF_LINE void tooLarge(const Token& at);
    std::optional<std::int32_t> constant(bool allowNegative);

    Diagnostics diagnostics_;
    Lexer lexer_;
    ExpressionParser expressions_;
    CodeBuffer code_;
    BlankLines blankLines_;

    // The script's globals and functions, as declared (or first called),
    // each with the name that declared it; found by name through uses_.
    std::vector<std::pair<std::string_view, Global>> globals_;
    NameUses uses_;
    std::vector<Function> functions_;
    std::vector<CallFixup> calls_;
    std::vector<SourceSymbol> symbols_;  // what each declared name stands for
    std::vector<ForwardGlobal> forwardGlobals_;
    // Every local and parameter name with the index of its function, for
    // "did you mean".
    std::vector<std::pair<std::uint32_t, std::string_view>> allLocals_;
    std::vector<std::size_t> holes_;  // the jump operands written as holes, in code order
    bool haveMain_ = false;
    std::uint16_t mainOffset_ = 0;
    bool sizeReported_ = false;

    // The function being compiled; its locals are the uses_ entries with
    // its localScope_.
    std::uint32_t localScope_ = 1;
    NameMap<Label> labels_;
    std::vector<Fixup> gotos_;
    std::vector<std::size_t> returns_;
    std::vector<Loop> loops_;
    std::uint16_t functionStart_ = 0;
    std::uint32_t currentFunction_ = 0;  // the function being compiled, for messages
    int localStorage_ = 0;
    bool storageReported_ = false;
    bool abandoned_ = false;
    bool functionCutShort_ = false;
    bool endReported_ = false;
    // The statements being read are given up: nesting too deep, or a
    // function header met inside a function that was never closed.
    bool unwinding() const { return abandoned_ || functionCutShort_; }
    bool stopped() const { return unwinding() || diagnostics_.full(); }
};

std::string what(Lexer& lexer, const Token& token) {
    if (token.kind == Tok::End) return "the end of the source";
    return quoted(lexer.text(token));
}

// ---------------------------------------------------------------- names --

void Compiler::variable(const Token& token, std::string_view name, Node& out) {
    out.opcode = op::LocalIntRef;
    out.operand = 0xFFFF;
    if (token.kind == Tok::Unknown) {
        // kovrin's texts for references it could not name: a global offset
        // that holds no global (the function's own first instruction), and a
        // local key that no declaration makes (1: every key is at least 3).
        // They compile, so that kovrin's text comes back as itself, but the
        // code refers to no variable: the user is told.
        const bool global = name == kUnknownGlobal;
        if (global) {
            out.opcode = op::GlobalRef;
            out.operand = functionStart_;
        }
        diagnostics_.warn(token.line, token.column,
                          global ? "kovrin could not name this global: it compiles to a reference to no "
                                   "variable, so the compiled script will not run as the original did; "
                                   "write the name of the global it stands for here"
                                 : "kovrin could not name this local: it compiles to a reference to no "
                                   "variable, so the compiled script will not run as the original did; "
                                   "write the name of the local it stands for here");
        return;
    }
    NameUses::Entry& entry = use(token, name);
    const NameUse& found = entry.value;
    if (isLocal(found)) {
        out.opcode = found.local.isStr ? op::LocalStrRef : op::LocalIntRef;
        out.operand = static_cast<std::uint16_t>(found.local.operand);
        return;
    }
    if (const Global* const global = globalOf(found)) {
        if (global->kind == Global::Kind::Function) {
            diagnostics_.add(token.line, token.column, quoted(name) + " is a function, not a variable");
            return;
        }
        out.opcode = op::GlobalRef;
        out.operand = global->offset;
        return;
    }
    std::optional<PredefVariable> predef;
    std::optional<std::uint16_t> predefFunc;
    telixNames(entry, name, predef, predefFunc);
    if (predef) {
        out.opcode = predef->opcode;
        out.operand = predef->index;
        return;
    }
    if (predefFunc) {
        diagnostics_.add(token.line, token.column, quoted(name) + " is a Telix built-in function, not a variable");
        return;
    }
    // A global declared further on, or nothing: the end of the source tells.
    forwardGlobals_.push_back({name, token.line, token.column, currentFunction_});
    out.opcode = op::GlobalRef;
    out.operand = 0;
    out.value = static_cast<std::int32_t>(forwardGlobals_.size());
}

void Compiler::callee(const Token& token, std::string_view name, Node& out) {
    out.opcode = op::CallBuiltin;
    NameUses::Entry& entry = use(token, name);
    NameUse& found = entry.value;
    if (isLocal(found)) {
        diagnostics_.add(token.line, token.column, quoted(name) + " is a variable, not a function");
        return;
    }
    if (const Global* const global = globalOf(found)) {
        if (global->kind != Global::Kind::Function) {
            diagnostics_.add(token.line, token.column, quoted(name) + " is a variable, not a function");
            return;
        }
        out.opcode = op::CallScript;
        out.value = static_cast<std::int32_t>(global->function);
        // A function defined already: its offset is known and written now.
        if (functions_[global->function].defined) out.operand = functions_[global->function].offset;
        return;
    }
    std::optional<PredefVariable> predefVariable;
    std::optional<std::uint16_t> code;
    telixNames(entry, name, predefVariable, code);
    if (code) {
        out.operand = *code;
        return;
    }
    if (predefVariable) {
        diagnostics_.add(token.line, token.column, quoted(name) + " is a Telix predefined variable, not a function");
        return;
    }
    laterFunction(token, name, found, out);
}

// A function defined further on, called first by `token`.
void Compiler::laterFunction(const Token& token, std::string_view name, NameUse& entry, Node& out) {
    Function called;
    called.line = token.line;
    called.column = token.column;
    called.callerIndex = currentFunction_;
    called.name = name;
    functions_.push_back(called);
    const auto index = static_cast<std::uint32_t>(functions_.size() - 1);
    declareGlobal(entry, name, Global{Global::Kind::Function, 0, index});
    out.opcode = op::CallScript;
    out.value = static_cast<std::int32_t>(index);
}

// Telix's variable and function of `name`, looked up once for the entry.
// Telix's names are found without regard to case, so any spelling of the
// entry's name finds the same; only a fallback text ("PredefInt:38", the
// one kind of name with a colon) is read in its own case, and another
// spelling of one is looked up afresh.
void Compiler::telixNames(NameUses::Entry& entry, std::string_view name, std::optional<PredefVariable>& variable,
                          std::optional<std::uint16_t>& func) {
    NameUse& found = entry.value;
    if (!found.telixLooked) {
        found.telixLooked = true;
        found.predefVariable = findPredefVariable(entry.name);
        found.predefFunc = findPredefFunc(entry.name);
        found.fallbackText = entry.name.find(':') != std::string_view::npos;
    }
    if (found.fallbackText && !NameUses::sameBytes(name, entry.name)) {
        variable = findPredefVariable(name);
        func = findPredefFunc(name);
        return;
    }
    variable = found.predefVariable;
    func = found.predefFunc;
}

// A name about to be declared: false (reported) when it cannot be.
bool Compiler::declaredName(const Token& token, bool global) {
    const std::string_view name = lexer_.text(token);
    if (findPredefVariable(name)) {
        diagnostics_.add(token.line, token.column, quoted(name) + " is the name of a Telix predefined variable");
        return false;
    }
    if (findPredefFunc(name)) {
        diagnostics_.add(token.line, token.column, quoted(name) + " is the name of a Telix built-in function");
        return false;
    }
    if (global ? use(name).value.global != 0 : isLocal(use(name).value)) {
        diagnostics_.add(token.line, token.column, "redeclaration of " + quoted(name));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- helpers --

bool Compiler::missing(const char* text) {
    const Token& token = lexer_.peek();
    // At the end of the source, one thing missing is reported: the rest
    // (the '}' of every block still open) follows from it.
    if (token.kind == Tok::End && (lexer_.endCutShort() || endReported_)) return false;
    if (token.kind == Tok::End) endReported_ = true;
    if (token.kind != Tok::Error)
        diagnostics_.add(token.line, token.column, std::string("expected ") + text + " before " + what(lexer_, token));
    return false;
}

// Error recovery: on to the end of the statement (a ';', or a '{' ... '}'
// group), or up to the '}' that ends the enclosing block.
void Compiler::skipStatement() {
    int depth = 0;
    while (!stopped()) {
        const Token token = lexer_.peek();
        if (token.kind == Tok::End) return;
        if (token.kind == Tok::RBrace && depth == 0) return;
        lexer_.next();
        if (token.kind == Tok::Semicolon && depth == 0) return;
        if (token.kind == Tok::LBrace) ++depth;
        if (token.kind == Tok::RBrace && --depth == 0) return;
    }
}

// The same, for a statement that began with `first`: it stops in front of a
// keyword that begins a statement on a line of its own, which is where the
// statement went on after a missing ';' (so that "x = 1" and an if on the
// next line give one error, not a second one for the if's "else").
void Compiler::skipStatement(const Token& first) {
    int depth = 0;
    while (!stopped()) {
        const Token token = lexer_.peek();
        if (token.kind == Tok::End) return;
        if (token.kind == Tok::RBrace && depth == 0) return;
        if (depth == 0 && token.start != first.start && token.line > lexer_.previousLine()) {
            switch (token.kind) {
            case Tok::If: case Tok::Else: case Tok::While: case Tok::Do: case Tok::For: case Tok::Return:
            case Tok::Goto: case Tok::Break: case Tok::Continue: case Tok::Int: case Tok::Str: return;
            default: break;
            }
        }
        lexer_.next();
        if (token.kind == Tok::Semicolon && depth == 0) return;
        if (token.kind == Tok::LBrace) ++depth;
        if (token.kind == Tok::RBrace && --depth == 0) return;
    }
}

// Whether a function definition begins at the current token: a name in
// the first column (a type in front of it), its parameter list and "{".
// Inside a function, that is where a missing '}' shows.
bool Compiler::functionHeaderAhead() {
    std::size_t at = 0;
    const Tok first = lexer_.peek().kind;
    if (first == Tok::Int || first == Tok::Str || first == Tok::Void) ++at;
    if (lexer_.peek(at).kind != Tok::Name || lexer_.peek(at + 1).kind != Tok::LParen) return false;
    at += 2;
    if (lexer_.peek(at).kind != Tok::RParen) {
        for (int parameters = 0;; ++parameters) {
            const Tok type = lexer_.peek(at).kind;
            if (parameters > 64 || (type != Tok::Int && type != Tok::Str) || lexer_.peek(at + 1).kind != Tok::Name)
                return false;
            at += 2;
            if (lexer_.peek(at).kind != Tok::Comma) break;
            ++at;
        }
        if (lexer_.peek(at).kind != Tok::RParen) return false;
    }
    return lexer_.peek(at + 1).kind == Tok::LBrace;
}

std::size_t Compiler::jumpHole(Opcode opcode, std::uint32_t line) {
    const std::size_t at = code_.size() + 1;
    code_.instruction(opcode, line, 0);
    holes_.push_back(at);
    return at;
}

void Compiler::tooLarge(const Token& at) {
    sizeReported_ = true;
    diagnostics_.add(at.line, at.column,
                     "the compiled code grows past 65535 bytes here, more than its 16-bit offsets can reach");
}

// An integer constant of a declaration: digits, with a minus sign in front
// where `allowNegative`.
std::optional<std::int32_t> Compiler::constant(bool allowNegative) {
    const Token first = lexer_.peek();
    bool negative = false;
    if (first.kind == Tok::Minus && allowNegative) {
        negative = true;
        lexer_.next();
    }
    const Token number = lexer_.peek();
    if (number.kind != Tok::Number) {
        if (number.kind != Tok::Error)
            diagnostics_.add(number.line, number.column, "expected a number before " + what(lexer_, number));
        return std::nullopt;
    }
    lexer_.next();
    const std::string_view digits = lexer_.text(number);
    unsigned long long magnitude = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (result.ec != std::errc() || magnitude > (negative ? 2147483648ull : 2147483647ull)) {
        diagnostics_.add(first.line, first.column, "integer constant out of range (a 32-bit int lies between -2147483648 and 2147483647)");
        return 0;
    }
    return static_cast<std::int32_t>(negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude));
}

// ---------------------------------------------------------------- top level --

Compiled Compiler::run() {
    // A compiled script given by mistake: one error for the whole file, not
    // one for each of its bytes.
    SlcHeader given;
    const std::string_view source = lexer_.source();
    if (given.parse({reinterpret_cast<const std::uint8_t*>(source.data()), source.size()}) && given.isValid()) {
        Compiled result;
        result.errors.push_back({0, 0, "this is a compiled Telix script (.slc), not SALT source; kovrin turns it "
                                       "back into source"});
        return result;
    }
    while (!stopped()) {
        const Token token = lexer_.peek();
        if (token.kind == Tok::End) break;
        if ((token.kind == Tok::Int || token.kind == Tok::Str || token.kind == Tok::Void) &&
            lexer_.peek(1).kind == Tok::Name && lexer_.peek(2).kind == Tok::LParen) {
            lexer_.next();  // a function written with a type in front
            function(lexer_.next());
        } else if (token.kind == Tok::Int || token.kind == Tok::Str) {
            globalDeclaration();
        } else if (token.kind == Tok::Name && lexer_.peek(1).kind == Tok::LParen) {
            function(lexer_.next());
        } else {
            if (token.kind != Tok::Error)
                diagnostics_.add(token.line, token.column,
                                 "expected a declaration or a function before " + what(lexer_, token));
            skipStatement();
            if (lexer_.peek().kind == Tok::RBrace) lexer_.next();
        }
        checkSize(token);
    }

    for (std::size_t i = 0; i < functions_.size(); ++i) {
        const Function& f = functions_[i];
        if (f.defined) continue;
        // A suggestion compares the name with every other: made for each of
        // 10,000 undeclared functions, that was a hundred million
        // comparisons, for errors past the limit whose words are dropped.
        diagnostics_.add(f.line, f.column,
                         diagnostics_.keepsNext()
                             ? quoted(f.name) + " was not declared" + didYouMean(f.name, f.callerIndex)
                             : std::string());
    }
    settleForwardGlobals();
    checkArgumentCounts();
    if (!haveMain_ && !diagnostics_.any()) {
        // Telix's compiler takes such a script too; its header then names
        // no function to start with.
        const Token end = lexer_.peek();
        diagnostics_.warn(end.line, end.column,
                          "the script has no main function: Telix cannot run it on its own (the compiled "
                          "script's header names no function to start with)");
        mainOffset_ = kNoMain;
    }

    if (lexer_.utf8Characters() > 0 && !lexer_.notUtf8()) {
        const Token& first = lexer_.firstUtf8();
        diagnostics_.warn(first.line, first.column,
                          "the strings of this source hold " + std::to_string(lexer_.utf8Characters()) +
                              (lexer_.utf8Characters() == 1 ? " character" : " characters") +
                              " beyond ASCII written in UTF-8, as an editor saving UTF-8 writes them; Telix shows "
                              "each of their bytes as a code page 437 character of its own (kovrin-cc --cp437 "
                              "turns them into code page 437)");
    }
    Compiled result;
    result.warnings = diagnostics_.takeWarnings();
    if (diagnostics_.any()) {
        result.errors = diagnostics_.take();
        return result;
    }
    for (const CallFixup& call : calls_)
        code_.patch16(call.at, call.global ? forwardGlobals_[call.function].offset : functions_[call.function].offset);

    const std::size_t size = code_.size();
    result.bytes.reserve(kHeaderSize + size);
    const std::uint8_t header[kHeaderSize] = {
        0x0B, 0x1D, 0x2B, 0x1A, 0, 0,
        static_cast<std::uint8_t>(size & 0xFF), static_cast<std::uint8_t>(size >> 8), 0, 0,
        static_cast<std::uint8_t>(mainOffset_ & 0xFF), static_cast<std::uint8_t>(mainOffset_ >> 8)};
    result.bytes.assign(header, header + kHeaderSize);
    result.bytes.insert(result.bytes.end(), code_.data(), code_.data() + size);
    result.lines = std::move(code_.lines());
    result.symbols = std::move(symbols_);
    return result;
}

// References to names that were not declared where they were used: a global
// declared further on gets its record's offset; any other name is an error,
// once per name in each function.
void Compiler::settleForwardGlobals() {
    for (ForwardGlobal& ref : forwardGlobals_) {
        NameUse& entry = use(ref.name).value;
        const Global* const global = globalOf(entry);
        if (global != nullptr && global->kind != Global::Kind::Function) {
            ref.offset = global->offset;
            continue;
        }
        if (entry.reported && entry.reportedIn == ref.function) continue;
        entry.reported = true;
        entry.reportedIn = ref.function;
        if (!diagnostics_.keepsNext()) {
            diagnostics_.add(ref.line, ref.column, std::string());  // past the limit: its place only
            continue;
        }
        diagnostics_.add(ref.line, ref.column,
                         quoted(ref.name) + (global != nullptr ? " is a function, not a variable"
                                                                  : " was not declared" + didYouMean(ref.name, ref.function)));
    }
}

// A call that passes fewer arguments than the called function declares: the
// function reads the missing ones from whatever lies on the stack. (More
// arguments are no mistake: kovrin declares only the parameters a body
// reads, and its own texts pass the rest.)
void Compiler::checkArgumentCounts() {
    for (const CallFixup& call : calls_) {
        if (call.global) continue;
        const Function& f = functions_[call.function];
        if (!f.defined || call.arguments >= f.parameters) continue;
        diagnostics_.warn(call.line, call.column,
                          "too few arguments to " + quoted(f.name) + " (it takes " + std::to_string(f.parameters) +
                              ", this call passes " + std::to_string(call.arguments) +
                              "): the function will read values the call never passed");
    }
}

// "; did you mean 'NAME'?" for the closest name the script or Telix
// declares (suggestion.hpp), or nothing.
std::string Compiler::didYouMean(std::string_view name, std::uint32_t function) const {
    NameSuggestion suggestion(name);
    for (const auto& [key, global] : globals_)
        if (global.kind != Global::Kind::Function || functions_[global.function].defined) suggestion.consider(key);
    for (const auto& [owner, local] : allLocals_)
        if (owner == function) suggestion.consider(local);
    for (const auto table : {predefStringTable(), predefIntTable(), predefFuncTable()})
        for (const PredefEntry& entry : table) suggestion.consider(entry.name);
    return suggestion.best().empty() ? std::string() : "; did you mean " + quoted(suggestion.best()) + "?";
}

void Compiler::globalDeclaration() {
    const Token type = lexer_.next();
    const bool isStr = type.kind == Tok::Str;
    do {
        const Token name = lexer_.peek();
        if (name.kind != Tok::Name) {
            expect(Tok::Name, "a name");
            skipStatement();
            return;
        }
        lexer_.next();
        const bool fresh = declaredName(name, true);
        const std::uint16_t offset = code_.offset();
        if (!isStr) {
            std::int32_t value = 0;
            if (lexer_.peek().kind == Tok::Assign) {
                lexer_.next();
                const auto v = constant(true);
                if (!v) {
                    skipStatement();
                    return;
                }
                value = *v;
            }
            code_.instruction(op::GlobalInt, name.line, value);
            if (fresh) symbols_.push_back({SourceSymbol::Kind::Global, 0, offset, std::string(lexer_.text(name)), name.line, name.column});
            if (fresh) declareGlobal(lexer_.text(name), Global{Global::Kind::Int, offset, 0});
        } else {
            if (!expect(Tok::LBracket, "'[' and the string's size")) {
                skipStatement();
                return;
            }
            const auto size = constant(false);
            if (!size || !expect(Tok::RBracket, "']'")) {
                skipStatement();
                return;
            }
            if (*size > 65535) diagnostics_.add(name.line, name.column, "a str variable holds at most 65535 characters");
            const auto capacity = static_cast<std::size_t>(std::min<std::int32_t>(*size, 65535));
            if (!strVariable(name, capacity <= 255 ? op::GlobalStr8 : op::GlobalStr16, capacity)) {
                skipStatement();
                return;
            }
            if (fresh) symbols_.push_back({SourceSymbol::Kind::Global, 0, offset, std::string(lexer_.text(name)), name.line, name.column});
            if (fresh) declareGlobal(lexer_.text(name), Global{Global::Kind::Str, offset, 0});
        }
        if (code_.size() > kMaxCode) {
            checkSize(name);
            skipStatement();
            return;
        }
    } while (lexer_.peek().kind == Tok::Comma && (lexer_.next(), true));
    if (!expect(Tok::Semicolon, "';'")) skipStatement();
}

void Compiler::function(const Token& name) {
    const std::string_view text = lexer_.text(name);
    ++localScope_;
    labels_.clear();
    gotos_.clear();
    returns_.clear();
    holes_.clear();
    loops_.clear();
    localStorage_ = 0;
    storageReported_ = false;
    functionStart_ = code_.offset();
    blankLines_.startFunction(functionStart_);

    Function* defining = nullptr;
    if (findPredefFunc(text) || findPredefVariable(text)) {
        declaredName(name, true);
    } else if (const Global* const global = globalNamed(text)) {
        if (global->kind != Global::Kind::Function || functions_[global->function].defined) {
            diagnostics_.add(name.line, name.column, "redefinition of " + quoted(text));
        } else {
            defining = &functions_[global->function];
            defining->defined = true;
            defining->offset = functionStart_;
            currentFunction_ = global->function;
            symbols_.push_back({SourceSymbol::Kind::Function, functionStart_, functionStart_, std::string(text), name.line, name.column});
        }
    } else {
        Function defined;
        defined.defined = true;
        defined.offset = functionStart_;
        defined.name = text;
        functions_.push_back(defined);
        symbols_.push_back({SourceSymbol::Kind::Function, functionStart_, functionStart_, std::string(text), name.line, name.column});
        currentFunction_ = static_cast<std::uint32_t>(functions_.size() - 1);
        defining = &functions_.back();
        declareGlobal(text, Global{Global::Kind::Function, 0, currentFunction_});
    }
    if (defining == nullptr) {
        // A function that cannot be defined is still compiled, for its
        // errors; its locals go under an index no function has.
        currentFunction_ = static_cast<std::uint32_t>(functions_.size());
    }
    if (equalFolded(text, "main")) {
        haveMain_ = true;
        mainOffset_ = functionStart_;
    }

    lexer_.next();  // '('
    int position = 0;
    if (lexer_.peek().kind != Tok::RParen) {
        while (true) {
            const Token type = lexer_.peek();
            if (type.kind != Tok::Int && type.kind != Tok::Str) {
                expect(Tok::Int, "'int' or 'str' and a parameter");
                break;
            }
            lexer_.next();
            const Token param = lexer_.peek();
            if (param.kind != Tok::Name) {
                expect(Tok::Name, "a parameter name");
                break;
            }
            lexer_.next();
            if (position > 32767) {
                diagnostics_.add(param.line, param.column, "too many parameters (at most 32768)");
            } else if (declaredName(param, false)) {
                symbols_.push_back({SourceSymbol::Kind::Parameter, functionStart_, static_cast<std::uint16_t>(position),
                                    std::string(lexer_.text(param)), param.line, param.column});
                declareLocal(lexer_.text(param), Local{type.kind == Tok::Str, static_cast<std::int16_t>(position)});
                allLocals_.emplace_back(currentFunction_, lexer_.text(param));
            }
            ++position;
            if (lexer_.peek().kind != Tok::Comma) break;
            lexer_.next();
        }
    }
    // The pointer may not outlive a call of a function further on, which
    // adds to functions_; the count is kept now.
    if (defining != nullptr) defining->parameters = static_cast<std::uint32_t>(position);
    if (!expect(Tok::RParen, "')'")) {
        // Skip to the body, if there is one.
        while (lexer_.peek().kind != Tok::LBrace && lexer_.peek().kind != Tok::End &&
               lexer_.peek().kind != Tok::RBrace && !diagnostics_.full())
            lexer_.next();
    }
    if (lexer_.peek().kind != Tok::LBrace) {
        expect(Tok::LBrace, "'{'");
        skipStatement();
        return;
    }
    lexer_.next();
    while (lexer_.peek().kind != Tok::RBrace && lexer_.peek().kind != Tok::End && !stopped())
        statement(0);
    if (functionCutShort_) {
        functionCutShort_ = false;
        return;
    }
    if (abandoned_) return;
    const Token close = lexer_.peek();
    if (!expect(Tok::RBrace, "'}'")) return;

    const std::uint16_t end = code_.offset();
    code_.start(kAmpersandByte, close.line);
    code_.u8(kEndByte);
    for (const std::size_t at : returns_) code_.patch16(at, static_cast<std::uint16_t>(end + 1));
    for (const Fixup& fixup : gotos_) {
        const Label& target = labels_[fixup.label];
        if (target.defined) code_.patch16(fixup.at, target.offset);
    }
    for (const auto& [labelName, target] : labels_)
        if (!target.defined)
            diagnostics_.add(target.line, target.column, "label " + quoted(labelName) + " used but not defined");
}

// ---------------------------------------------------------------- statements --

void Compiler::block(int depth, bool thenPart) {
    lexer_.next();  // '{'
    while (lexer_.peek().kind != Tok::RBrace && lexer_.peek().kind != Tok::End && !stopped()) {
        if (thenPart && lexer_.peek().kind == Tok::Else) {
            // The else of this block's if: the block ends here.
            const Token& token = lexer_.peek();
            diagnostics_.add(token.line, token.column, "expected '}' before 'else'");
            return;
        }
        statement(depth + 1);
    }
    if (unwinding()) return;
    blankLines_.beforeClosingBrace();
    expect(Tok::RBrace, "'}'");
}

// A '+' jump as the function's first instruction: the reader may take it for
// a do/while loop's continue or break, which cannot begin a record, so a 49
// goes in front of it. (A return's jump reads as a return, which can.)
void Compiler::guardFirstJump(std::uint32_t line) {
    if (code_.offset() == functionStart_) code_.instruction<op::NoEffect>(line);
}

// Statements recurse through statement(), block() and the handlers of if,
// while and do; everything else is kept out of line, so that each level of
// nesting costs a small frame (under AddressSanitizer too).
void Compiler::statement(int depth, bool isBody, bool thenPart) {
    const Token token = lexer_.peek();
    if (depth > kMaxNesting) return tooDeep(token);
    if (token.column == 1 && (token.kind == Tok::Name || token.kind == Tok::Int || token.kind == Tok::Str ||
                              token.kind == Tok::Void) && functionHeaderAhead()) {
        diagnostics_.add(token.line, token.column,
                         "expected '}' before " + what(lexer_, token) +
                             ": a function begins here, and the one before it is not closed");
        functionCutShort_ = true;
        return;
    }
    bool ok = true;
    switch (token.kind) {
    case Tok::LBrace: block(isBody ? depth - 1 : depth, thenPart); return;
    case Tok::If: ok = ifStatement(depth, lexer_.next()); break;
    case Tok::While: ok = whileStatement(depth, lexer_.next()); break;
    case Tok::For: ok = forStatement(depth, lexer_.next()); break;
    case Tok::Do:
        blankLines_.beforeDo(token, !loops_.empty() && loops_.back().isDo && loops_.back().start == code_.offset()
                                        ? loops_.back().column
                                        : 0);
        ok = doStatement(depth, lexer_.next());
        break;
    default: ok = simpleStatement(token); break;
    }
    if (!ok && !unwinding()) skipStatement(token);
    checkSize(token);
}

void Compiler::tooDeep(const Token& token) {
    diagnostics_.add(token.line, token.column, "statements nested more than " + std::to_string(kMaxNesting) + " deep");
    // Nothing deeper is read, and nothing after it: whatever follows would
    // only report the unclosed blocks.
    abandoned_ = true;
}

bool Compiler::simpleStatement(const Token& token) {
    switch (token.kind) {
    case Tok::Int:
    case Tok::Str:
        blankLines_.beforeDeclaration(token);
        return localDeclaration();
    case Tok::Break:
    case Tok::Continue: return jumpStatement(lexer_.next());
    case Tok::Return: return returnStatement(lexer_.next());
    case Tok::Goto: return gotoStatement(lexer_.next());
    case Tok::Semicolon:
        lexer_.next();
        code_.instruction<op::ExprStatement>(token.line);
        return true;
    case Tok::Error: return false;
    case Tok::Else:
        diagnostics_.add(token.line, token.column, "'else' without a previous 'if'");
        lexer_.next();
        return true;
    default: break;
    }
    if (token.kind == Tok::Name && lexer_.peek(1).kind == Tok::Colon) {
        blankLines_.beforeLabel(token);
        label(lexer_.next());
        lexer_.next();
        return true;
    }
    const int root = expressions_.parse();
    if (root < 0) return false;
    expressions_.emit(root, code_, calls_);
    const Token semicolon = lexer_.peek();
    if (!expect(Tok::Semicolon, "';'")) return false;
    code_.instruction<op::ExprStatement>(semicolon.line);
    return true;
}

// A str variable's record, global or local: its "= \"text\"" if it has one,
// then `record` with the capacity, the text and zero bytes up to capacity + 1.
// False (reported) when the "=" is followed by no string; nothing is
// written then. A text of capacity + 1 characters fills the storage (with a
// warning); a longer one is reported and cut.
bool Compiler::strVariable(const Token& name, Opcode record, std::size_t capacity) {
    std::string value;
    if (lexer_.peek().kind == Tok::Assign) {
        lexer_.next();
        const Token text = lexer_.peek();
        if (text.kind != Tok::String) return expect(Tok::String, "a string");
        lexer_.next();
        const std::string_view inner = lexer_.text(text).substr(1, text.length - 2);
        if (const auto error = unescapeLiteral(inner, value))
            diagnostics_.add(text.line, text.column + 1 + static_cast<std::uint32_t>(error->at), error->message);
        // The storage holds capacity + 1 bytes. A text that fills them all
        // (kovrin's text of such a record) is written as it stands, with no
        // zero byte behind it; Telix reads on past its end.
        if (value.size() == capacity + 1)
            diagnostics_.warn(text.line, text.column,
                              "initial value of " + quoted(lexer_.text(name)) + " is one character longer than its size " +
                                  std::to_string(capacity) + ": it fills all " + std::to_string(capacity + 1) +
                                  " bytes of the variable's storage and leaves no zero byte to end it");
        else if (value.size() > capacity)
            diagnostics_.add(text.line, text.column,
                             "initial value of " + quoted(lexer_.text(name)) + " is longer than its size " +
                                 std::to_string(capacity));
    }
    value.resize(std::min(value.size(), capacity + 1));
    code_.instruction(record, name.line, static_cast<std::int64_t>(capacity));
    code_.append(value.data(), value.size());
    code_.fill(capacity + 1 - value.size(), 0);
    return true;
}

bool Compiler::localDeclaration() {
    const Token type = lexer_.next();
    blankLines_.declared();
    const bool isStr = type.kind == Tok::Str;
    do {
        const Token name = lexer_.peek();
        if (name.kind != Tok::Name) return expect(Tok::Name, "a name");
        lexer_.next();
        const bool fresh = declaredName(name, false);
        if (!isStr) {
            std::int32_t value = 0;
            if (lexer_.peek().kind == Tok::Assign) {
                lexer_.next();
                const auto v = constant(true);
                if (!v) return false;
                value = *v;
            }
            code_.instruction(op::LocalInt, name.line, value);
            localStorage_ += 5;
        } else {
            if (!expect(Tok::LBracket, "'[' and the string's size")) return false;
            const auto size = constant(false);
            if (!size || !expect(Tok::RBracket, "']'")) return false;
            if (*size > 255) diagnostics_.add(name.line, name.column, "a local str variable holds at most 255 characters");
            const auto capacity = static_cast<std::size_t>(std::min<std::int32_t>(*size, 255));
            if (!strVariable(name, op::LocalStr, capacity)) return false;
            localStorage_ += static_cast<int>(capacity) + 3;
        }
        if (localStorage_ > kMaxLocalStorage && !storageReported_) {
            storageReported_ = true;
            diagnostics_.add(name.line, name.column,
                             "the local variables of this function take more than 32767 bytes");
        }
        if (fresh) {
            declareLocal(lexer_.text(name), Local{isStr, static_cast<std::int16_t>(-(localStorage_ & 0x7FFF))});
            symbols_.push_back({SourceSymbol::Kind::Local, functionStart_, static_cast<std::uint16_t>(localStorage_ & 0x7FFF),
                                std::string(lexer_.text(name)), name.line, name.column});
            allLocals_.emplace_back(currentFunction_, lexer_.text(name));
        }
    } while (lexer_.peek().kind == Tok::Comma && (lexer_.next(), true));
    return expect(Tok::Semicolon, "';'");
}

// "( condition )" after if and while, whose code it writes. An empty
// condition is the empty value '&', which the decoder shows as "(  )".
bool Compiler::condition(const Token& keyword, bool mayBeEmpty) {
    if (!expect(Tok::LParen, "'('")) return false;
    if (lexer_.peek().kind == Tok::RParen) {
        const Token close = lexer_.next();
        if (!mayBeEmpty) {
            diagnostics_.add(close.line, close.column, "expected a condition before ')'");
            return false;
        }
        code_.start(kAmpersandByte, keyword.line);
        return true;
    }
    const int root = expressions_.parse();
    if (root < 0) return false;
    expressions_.emit(root, code_, calls_);
    return expect(Tok::RParen, "')'");
}

bool Compiler::ifStatement(int depth, const Token& keyword) {
    if (!condition(keyword, true)) return false;
    const std::size_t overThen = jumpHole(op::CondJump, keyword.line);
    std::size_t before = code_.size();
    statement(depth + 1, true, true);
    if (lexer_.peek().kind == Tok::Else) {
        const Token elseToken = lexer_.next();
        const std::size_t overElse = jumpHole(op::Jump, elseToken.line);
        patchHere(overThen);
        before = code_.size();
        statement(depth + 1, true);
        blankLines_.afterBody(before);
        if (code_.size() == before) blankLines_.emptyElseEnded(before);
        patchHere(overElse);
    } else {
        blankLines_.afterBody(before);
        patchHere(overThen);
    }
    blankLines_.blockStatementEnded();
    return true;
}

bool Compiler::whileStatement(int depth, const Token& keyword) {
    if (code_.offset() != functionStart_) code_.instruction<op::StatementStart>(keyword.line);
    const std::uint16_t start = code_.offset();
    if (!condition(keyword, true)) return false;
    const std::size_t overBody = jumpHole(op::CondJump, keyword.line);
    loops_.push_back(Loop{false, start, {}, {}});
    statement(depth + 1, true);
    code_.instruction(op::Jump, keyword.line, start);
    patchHere(overBody);
    for (const std::size_t at : loops_.back().breaks) patchHere(at);
    loops_.pop_back();
    blankLines_.blockStatementEnded();
    return true;
}

// "for ( init; test; step ) body" is the while loop it stands for:
//
//   init;  0  S: test  42 E;  body;  C: step;  40 S;  E:
//
// with a continue going to the step (C), or to S where there is no step,
// just as in a while loop. An empty test is 1; an empty init or step is no
// code at all. The step is read before the body and written behind it, so
// its code is made aside and moved into place.
bool Compiler::forStatement(int depth, const Token& keyword) {
    if (!expect(Tok::LParen, "'('")) return false;
    if (lexer_.peek().kind != Tok::Semicolon) {
        const int root = expressions_.parse();
        if (root < 0) return false;
        expressions_.emit(root, code_, calls_);
        code_.instruction<op::ExprStatement>(keyword.line);
    }
    if (!expect(Tok::Semicolon, "';'")) return false;

    if (code_.offset() != functionStart_) code_.instruction<op::StatementStart>(keyword.line);
    const std::uint16_t start = code_.offset();
    if (lexer_.peek().kind == Tok::Semicolon) {
        code_.instruction(op::Int8Lit, keyword.line, 1);
    } else {
        const int root = expressions_.parse();
        if (root < 0) return false;
        expressions_.emit(root, code_, calls_);
    }
    if (!expect(Tok::Semicolon, "';'")) return false;

    CodeBuffer step;
    std::vector<CallFixup> stepCalls;
    if (lexer_.peek().kind != Tok::RParen) {
        const int root = expressions_.parse();
        if (root < 0) return false;
        expressions_.emit(root, step, stepCalls);
        step.instruction(op::ExprStatement, keyword.line);
    }
    if (!expect(Tok::RParen, "')'")) return false;

    const std::size_t overBody = jumpHole(op::CondJump, keyword.line);
    Loop loop{false, start, {}, {}};
    loop.stepAhead = step.size() > 0;
    loops_.push_back(std::move(loop));
    statement(depth + 1, true);
    if (!loops_.back().continues.empty()) guardForwardTarget(keyword.line);
    for (const std::size_t at : loops_.back().continues) patchHere(at);
    const std::size_t stepAt = code_.size();
    code_.append(step);
    for (CallFixup call : stepCalls) {
        call.at += stepAt;
        calls_.push_back(call);
    }
    code_.instruction(op::Jump, keyword.line, start);
    patchHere(overBody);
    for (const std::size_t at : loops_.back().breaks) patchHere(at);
    loops_.pop_back();
    blankLines_.blockStatementEnded();
    return true;
}

bool Compiler::doStatement(int depth, const Token& keyword) {
    const std::uint16_t start = code_.offset();
    loops_.push_back(Loop{true, start, {}, {}, keyword.column});
    statement(depth + 1, true);
    Loop loop = std::move(loops_.back());
    loops_.pop_back();
    if (unwinding()) return true;
    const Token whileToken = lexer_.peek();
    if (!expect(Tok::While, "'while' and the loop's condition")) return false;
    for (const std::size_t at : loop.continues) patchHere(at);
    if (!condition(whileToken, false)) return false;
    code_.instruction(op::DoWhileTest, whileToken.line, start);
    for (const std::size_t at : loop.breaks) patchHere(at);
    return expect(Tok::Semicolon, "';'");
}

bool Compiler::jumpStatement(const Token& keyword) {
    const bool isBreak = keyword.kind == Tok::Break;
    if (loops_.empty()) {
        diagnostics_.add(keyword.line, keyword.column,
                         isBreak ? "break statement not within a loop" : "continue statement not within a loop");
        return expect(Tok::Semicolon, "';'");
    }
    Loop& loop = loops_.back();
    guardFirstJump(keyword.line);
    if (!isBreak && !loop.isDo && !loop.stepAhead) {
        code_.instruction(op::Goto, keyword.line, loop.start);
    } else {
        const std::size_t at = jumpHole(op::Goto, keyword.line);
        (isBreak ? loop.breaks : loop.continues).push_back(at);
    }
    return expect(Tok::Semicolon, "';'");
}

bool Compiler::returnStatement(const Token& keyword) {
    if (lexer_.peek().kind != Tok::Semicolon) {
        const int root = expressions_.parse();
        if (root < 0) return false;
        expressions_.emit(root, code_, calls_);
    }
    returns_.push_back(jumpHole(op::Goto, keyword.line));
    return expect(Tok::Semicolon, "';'");
}

bool Compiler::gotoStatement(const Token& keyword) {
    const Token name = lexer_.peek();
    if (name.kind != Tok::Name) return expect(Tok::Name, "a label");
    lexer_.next();
    Label& target = labels_[lexer_.text(name)];
    if (target.line == 0) {
        target.line = name.line;
        target.column = name.column;
    }
    if (!target.defined) target.usedAhead = true;
    guardFirstJump(keyword.line);
    const std::size_t hole = jumpHole(op::Goto, keyword.line);
    if (target.defined) code_.patch16(hole, target.offset);
    gotos_.push_back({hole, lexer_.text(name)});
    return expect(Tok::Semicolon, "';'");
}

// Whether the byte at `at` (one of the last few written) may be part of an
// operand whose value is not known yet: a call of a function defined
// further on, a reference to a global declared further on, or a jump whose
// target is patched in later (a return, a goto to a label further on, the
// jumps over an if's parts). Such operands are written in order, so only the
// last two of each kind can hold it.
bool Compiler::lateByte(std::size_t at) const {
    const auto covers = [at](std::size_t operand) { return operand == at || operand + 1 == at; };
    for (std::size_t i = calls_.size(); i > 0 && i + 2 > calls_.size(); --i) {
        const CallFixup& call = calls_[i - 1];
        if (covers(call.at) && (call.global || !functions_[call.function].defined)) return true;
    }
    for (std::size_t i = holes_.size(); i > 0 && i + 2 > holes_.size(); --i)
        if (covers(holes_[i - 1])) return true;
    return false;
}

// Marks in front of the target of forward jumps (a goto's label, a for
// loop's step): see label().
void Compiler::guardForwardTarget(std::uint32_t line) {
    if (code_.offset() == functionStart_) return;
    if (code_.byteBack(3) == kJumpOpByte) mark(line);
    for (int marks = 0; marks < 3 && (code_.byteBack(3) == kDoTestByte || lateByte(code_.size() - 3)); ++marks)
        mark(line);
}

void Compiler::label(const Token& name) {
    Label& target = labels_[lexer_.text(name)];
    if (target.defined) {
        diagnostics_.add(name.line, name.column, "duplicate label " + quoted(lexer_.text(name)));
        return;
    }
    // The reader takes a forward jump for a do/while loop's break when the
    // byte three before its target is 0x29, the opcode of a do/while test,
    // and for a while loop's break when a while loop's closing jump (0x28)
    // ends there. Any instruction may end in such bytes (a do/while test, a
    // while loop's jump, but also a number, a call or a reference whose
    // operand holds 0x29), so marks go in front of the label of a forward
    // goto until that byte is neither: one mark past a loop's end, at most
    // three in all.
    if (target.usedAhead) guardForwardTarget(name.line);
    if (target.usedAhead && !loops_.empty() && loops_.back().isDo && loops_.back().start == code_.offset())
        blankLines_.forwardLabelInDoBody(name);
    target.defined = true;
    target.offset = code_.offset();
    symbols_.push_back({SourceSymbol::Kind::Label, functionStart_, target.offset, std::string(lexer_.text(name)), name.line, name.column});
    if (target.line == 0) {
        target.line = name.line;
        target.column = name.column;
    }
}

}  // namespace

Compiled compileScript(std::string_view source) { return Compiler(source).run(); }

}  // namespace kovrin::compiler
