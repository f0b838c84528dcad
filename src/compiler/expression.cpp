#include "compiler/expression.hpp"

#include <array>
#include <charconv>

#include "names/literal.hpp"
#include "format/opcodes.hpp"

namespace kovrin::compiler {

namespace {

// The operators by their tokens. Each token stands for the operator the
// opcode table spells as the token is written (the words not, and, or come
// from the lexer as the tokens of !, && and ||); opcodes and precedences
// come from the table.
struct Operator {
    std::uint8_t opcode;  // 0: no operator of that kind
    std::uint8_t precedence;
};

constexpr Operator spelt(Stack stack, const char* spelling) {
    const Opcode code = operatorSpelt(stack, spelling);
    return code < op::Count ? Operator{static_cast<std::uint8_t>(code), opcodeInfo(code).precedence} : Operator{0, 0};
}

constexpr const char* tokenSpelling(Tok kind) {
    switch (kind) {
    case Tok::Star: return "*";
    case Tok::Slash: return "/";
    case Tok::Percent: return "%";
    case Tok::Plus: return "+";
    case Tok::Minus: return "-";
    case Tok::Less: return "<";
    case Tok::Greater: return ">";
    case Tok::LessEq: return "<=";
    case Tok::GreaterEq: return ">=";
    case Tok::EqEq: return "==";
    case Tok::NotEq: return "!=";
    case Tok::Amp: return "&";
    case Tok::Caret: return "^";
    case Tok::Pipe: return "|";
    case Tok::AndAnd: return "&&";
    case Tok::OrOr: return "||";
    case Tok::Bang: return "!";
    case Tok::PlusPlus: return "++";
    case Tok::MinusMinus: return "--";
    case Tok::Assign: return "=";
    default: return nullptr;
    }
}

// Both maps made once, at compile time, for every token kind.
template <Stack kind>
constexpr std::array<Operator, kTokenKinds> operatorsByToken() {
    std::array<Operator, kTokenKinds> map{};
    for (std::size_t t = 0; t < kTokenKinds; ++t) map[t] = spelt(kind, tokenSpelling(static_cast<Tok>(t)));
    return map;
}

constexpr auto kBinary = operatorsByToken<Stack::Binary>();
constexpr auto kUnary = operatorsByToken<Stack::Unary>();

// Every operator is its opcode alone, with no operand: emit() writes the
// byte by itself.
constexpr bool opcodesAlone(const std::array<Operator, kTokenKinds>& map) {
    for (const Operator o : map)
        if (o.opcode != 0 && opcodeInfo(o.opcode).operand != Operand::None) return false;
    return true;
}
static_assert(opcodesAlone(kBinary) && opcodesAlone(kUnary) && opcodeInfo(op::AssignSwapped).operand == Operand::None);
// The source's "target = value" is 56, which keeps the target below the
// value, in the order the source reads.
constexpr std::uint8_t kAssignPrecedence = opcodeInfo(op::AssignSwapped).precedence;
static_assert(kAssignPrecedence == spelt(Stack::Assign, "=").precedence);

Operator binaryOperator(Tok kind) { return kBinary[static_cast<std::size_t>(kind)]; }
Operator unaryOperator(Tok kind) { return kUnary[static_cast<std::size_t>(kind)]; }

}  // namespace

std::uint32_t ExpressionParser::add(const Node& node) {
    nodes_.push_back(node);
    return static_cast<std::uint32_t>(nodes_.size() - 1);
}

// An operand token (and, for a call, its opening parenthesis). Returns false
// after an error that ends the expression.
bool ExpressionParser::operand(const Token& token) {
    Node node{NodeKind::Int};
    node.line = token.line;
    const std::string_view text = lexer_.text(token);
    switch (token.kind) {
    case Tok::Number:
    case Tok::Minus: {
        // A number, or a minus sign directly against one: a negative literal.
        const bool negative = token.kind == Tok::Minus;
        std::string_view digits = text;
        Token number = token;
        if (negative) {
            number = lexer_.next();
            digits = lexer_.text(number);
        }
        unsigned long long magnitude = 0;
        const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
        const unsigned long long limit = negative ? 2147483648ull : 2147483647ull;
        if (result.ec != std::errc() || magnitude > limit) {
            diagnostics_.add(token.line, token.column, "integer constant out of range (a 32-bit int lies between -2147483648 and 2147483647)");
            magnitude = 0;
        }
        node.value = static_cast<std::int32_t>(negative ? -static_cast<long long>(magnitude)
                                                        : static_cast<long long>(magnitude));
        break;
    }
    case Tok::String: {
        node.kind = NodeKind::Str;
        node.a = static_cast<std::uint32_t>(strings_.size());
        const std::string_view inner = text.substr(1, text.size() - 2);
        if (const auto error = unescapeLiteral(inner, strings_)) {
            diagnostics_.add(token.line, token.column + 1 + static_cast<std::uint32_t>(error->at), error->message);
        }
        node.b = static_cast<std::uint32_t>(strings_.size() - node.a);
        if (node.b > 255) {
            diagnostics_.add(token.line, token.column, "string constant too long (at most 255 characters)");
            node.b = 255;
        }
        break;
    }
    case Tok::Name:
    case Tok::Unknown:
        node.kind = NodeKind::Var;
        names_.variable(token, text, node);
        break;
    case Tok::Error: return false;  // reported by the lexer
    case Tok::End:
        if (lexer_.endCutShort()) return false;
        [[fallthrough]];
    default:
        diagnostics_.add(token.line, token.column,
                         token.kind == Tok::End ? "expected an expression at the end of the source"
                                                : "expected an expression before " + quoted(text));
        return false;
    }
    add(node);
    return true;
}

// The operator on top of the pending ones, behind its operands, which are
// the last nodes. The target of an assignment is the operand whose last
// node stands just before the value's first. (++ and -- take any operand,
// as the compiled code does: "++97" is what kovrin writes for an increment
// of a literal.)
void ExpressionParser::reduceOne() {
    const Pending top = pending_.back();
    pending_.pop_back();
    if (top.entry == Entry::Assign && nodes_[top.node - 1].kind != NodeKind::Var)
        diagnostics_.add(top.line, top.column, "the left side of = must be a variable");
    Node node{NodeKind::Operator};
    node.opcode = top.opcode;
    node.line = top.line;
    add(node);
}

void ExpressionParser::reduceAbove(int precedence, bool rightAssociative) {
    while (!pending_.empty()) {
        const Pending& top = pending_.back();
        if (top.entry == Entry::Paren || top.entry == Entry::Call) return;
        if (top.precedence < precedence || (top.precedence == precedence && rightAssociative)) return;
        reduceOne();
    }
}

// The call on top of the pending entries, whose arguments are all read.
bool ExpressionParser::closeCall() {
    const Pending top = pending_.back();
    pending_.pop_back();
    Node& open = nodes_[top.node];
    open.b = static_cast<std::uint32_t>(args_.size() - top.argsBase);
    if (open.b != 0) {  // without arguments, the call's node follows its opening
        open.a = static_cast<std::uint32_t>(argStarts_.size());
        argStarts_.insert(argStarts_.end(), args_.begin() + top.argsBase, args_.end());
        argStarts_.push_back(static_cast<std::uint32_t>(nodes_.size()));
        args_.resize(top.argsBase);
    }
    Node call = open;
    call.kind = NodeKind::CallClose;
    add(call);
    return true;
}

int ExpressionParser::parse() {
    nodes_.clear();
    argStarts_.clear();
    strings_.clear();
    pending_.clear();
    args_.clear();

    // In turns: an operand, with whatever opens in front of it (unary
    // operators, parentheses, calls), then an operator or what closes
    // behind it. The token is looked at where it lies in the lexer's ring
    // and copied only where the lexer is asked for more before it is used.
    bool expectOperand = true;
    while (true) {
        while (expectOperand) {
            const Token& token = lexer_.peek();
            const Tok kind = token.kind;
            if (kind == Tok::Name) {
                const Token name = token;
                if (lexer_.peek(1).kind == Tok::LParen) {
                    lexer_.next();
                    lexer_.next();
                    Node call{NodeKind::CallOpen};
                    call.line = name.line;
                    call.column = name.column;
                    names_.callee(name, lexer_.text(name), call);
                    const std::uint32_t index = add(call);
                    pending_.push_back({Entry::Call, 0, 0, name.line, name.column, index,
                                        static_cast<std::uint32_t>(args_.size())});
                    if (lexer_.peek().kind == Tok::RParen) {
                        lexer_.next();
                        closeCall();
                        expectOperand = false;
                    } else {
                        args_.push_back(index + 1);
                    }
                    continue;
                }
                lexer_.next();
                if (!operand(name)) return -1;
                expectOperand = false;
                continue;
            }
            if (kind == Tok::Number || kind == Tok::String || kind == Tok::Unknown) {
                if (!operand(lexer_.next())) return -1;
                expectOperand = false;
                continue;
            }
            if (kind == Tok::LParen) {
                pending_.push_back({Entry::Paren, 0, 0, token.line, token.column, 0, 0});
                lexer_.next();
                continue;
            }
            if (kind == Tok::Minus) {
                const Token minus = token;
                const Token& after = lexer_.peek(1);
                if (after.kind == Tok::Number && after.start == minus.start + 1) {
                    lexer_.next();
                    operand(minus);
                    expectOperand = false;
                    continue;
                }
            }
            if (const Operator unary = unaryOperator(kind); unary.opcode != 0) {
                const Token& op = lexer_.peek();
                pending_.push_back({Entry::Unary, unary.opcode, unary.precedence, op.line, op.column, 0, 0});
                lexer_.next();
                continue;
            }
            // Only a token that can be an operand is taken; anything else is
            // left for the statement's error recovery.
            operand(lexer_.peek());
            return -1;
        }

        const Token& token = lexer_.peek();
        const Tok kind = token.kind;
        if (const Operator binary = binaryOperator(kind); binary.opcode != 0) {
            const std::uint32_t line = token.line, column = token.column;
            reduceAbove(binary.precedence, false);
            pending_.push_back({Entry::Binary, binary.opcode, binary.precedence, line, column, 0, 0});
            lexer_.next();
            expectOperand = true;
            continue;
        }
        if (kind == Tok::Assign) {
            const std::uint32_t line = token.line, column = token.column;
            reduceAbove(kAssignPrecedence, true);
            pending_.push_back({Entry::Assign, op::AssignSwapped, kAssignPrecedence, line, column,
                                static_cast<std::uint32_t>(nodes_.size()), 0});
            lexer_.next();
            expectOperand = true;
            continue;
        }
        if (kind == Tok::PlusPlus || kind == Tok::MinusMinus) {
            diagnostics_.add(token.line, token.column,
                             "++ and -- are written before their variable: the compiled format has no postfix form");
            return -1;
        }
        if (kind != Tok::Comma && kind != Tok::RParen) break;
        reduceAbove(0, false);
        if (pending_.empty()) break;  // the end of this expression
        if (pending_.back().entry == Entry::Call) {
            lexer_.next();
            if (kind == Tok::RParen) {
                closeCall();
            } else {
                args_.push_back(static_cast<std::uint32_t>(nodes_.size()));
                expectOperand = true;
            }
            continue;
        }
        if (kind == Tok::Comma) {
            const Token& comma = lexer_.peek();
            diagnostics_.add(comma.line, comma.column, "expected ')' before ','");
            return -1;
        }
        pending_.pop_back();  // the parenthesis
        lexer_.next();
    }

    reduceAbove(0, false);
    if (!pending_.empty()) {
        const Token& token = lexer_.peek();
        if (token.kind == Tok::End && lexer_.endCutShort()) return -1;
        diagnostics_.add(token.line, token.column,
                         token.kind == Tok::End ? std::string("expected ')' at the end of the source")
                                                : "expected ')' before " + quoted(lexer_.text(token)));
        return -1;
    }
    return static_cast<int>(nodes_.size() - 1);
}

void ExpressionParser::emit(int root, CodeBuffer& code, std::vector<CallFixup>& calls) {
    // The nodes from `at` to `end`, and where a call is met, its arguments
    // from the last to the first and then the call.
    std::uint32_t at = 0;
    std::uint32_t end = static_cast<std::uint32_t>(root) + 1;
    open_.clear();
    while (true) {
        while (at < end) {
            const Node& node = nodes_[at];
            switch (node.kind) {
            case NodeKind::Int:
                if (node.value >= 0 && node.value <= 255)
                    code.instruction<op::Int8Lit>(node.line, node.value);
                else if (node.value >= -32768 && node.value <= 32767)
                    code.instruction<op::Int16Lit>(node.line, node.value);
                else
                    code.instruction<op::Int32Lit>(node.line, node.value);
                break;
            case NodeKind::Str:
                code.instruction<op::StringLit>(node.line, node.b);
                code.append(strings_.data() + node.a, node.b);
                code.u8(0);
                break;
            case NodeKind::Var:
                if (node.value > 0)
                    calls.push_back({code.size() + 1, static_cast<std::uint32_t>(node.value - 1), true});
                code.instruction(node.opcode, node.line, node.operand);
                break;
            case NodeKind::Operator: code.start(node.opcode, node.line); break;  // the opcode alone
            case NodeKind::CallOpen:
                code.instruction<op::ArgsStart>(node.line);
                if (node.b != 0) {
                    open_.push_back({at, node.b, end});
                    at = argStarts_[node.a + node.b - 1];
                    end = argStarts_[node.a + node.b];
                    continue;
                }
                break;
            case NodeKind::CallClose:
                if (node.opcode == op::CallScript)
                    calls.push_back({code.size() + 1, static_cast<std::uint32_t>(node.value), false, node.b, node.line,
                                     node.column});
                code.instruction(node.opcode, node.line, node.operand);
                break;
            }
            ++at;
        }
        if (open_.empty()) return;
        Open& call = open_.back();
        const Node& node = nodes_[call.call];
        if (--call.left != 0) {
            at = argStarts_[node.a + call.left - 1];
            end = argStarts_[node.a + call.left];
        } else {
            // The arguments are written: on to the call behind them.
            at = argStarts_[node.a + node.b];
            end = call.end;
            open_.pop_back();
        }
    }
}

}  // namespace kovrin::compiler
