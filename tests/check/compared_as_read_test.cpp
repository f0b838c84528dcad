// A rebuilt script read against the compiled script's canonical form
// (hasCanonicalForm) must say "the same" exactly when the full comparison
// of the two forms finds every item faithful and nothing more, and then
// give that comparison's whole report. Each case is the compiled script
// and a rebuilt one written as the compiler writes it (a statement mark
// before every statement, 56 for an assignment, the narrowest literal):
// the same program, or the same but for one thing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/canonical.hpp"
#include "check/compare.hpp"
#include "check/report.hpp"
#include "format/opcodes.hpp"
#include "support/code_builder.hpp"

namespace kovrin::check {
namespace {

using test::CodeBuilder;
using Bytes = std::vector<std::uint8_t>;

// int Gint1 = 7; str Gstring2[8] = "Ho";
// main() { Gint1 = 5; while ( Gint1 ) { Gint1 = Gint1 - 1; if ( Gint1 ) continue; }
//          Func1( ); prints( "Hi" ); }
// Func1() { 3; return; }
// in the compiled script's encoding (`compiled`: 21, 4-byte literals, 30
// for a global, no statement marks) or the compiler's, with one thing
// changed where a field says so.
struct Variant {
    bool compiled = false;
    int literal = 5;
    const char* loopBack = "test";  // where the loop's jump goes
    int backInto = 0;               // how far into that instruction
    unsigned strSize = 8;
    std::int32_t intValue = 7;
    const char* text = "Hi";
    const char* called = "func";    // the function main calls
    const char* reference = "gint"; // the global main's first assignment sets
    bool extraStatement = false;    // one statement more at the end of main
    bool extraFunction = false;
    bool extraGlobal = false;
    bool mainLast = false;          // main is the function behind Func1
    bool assign21 = false;          // the compiler's encoding with a 21
    const char* mainAt = "main";    // the function the header names main
    std::size_t cut = 0;            // bytes cut off the end
    bool unknownTag = false;        // a byte that begins no record behind the last record
};

Bytes build(const Variant& v) {
    CodeBuilder b;
    const bool marks = !v.compiled;
    const auto mark = [&] {
        if (marks) b.op(op::StatementStart);
    };
    const auto literal = [&](int value) {
        if (v.compiled) {
            b.op(op::Int32Lit).i32(value);
        } else {
            b.op(op::Int8Lit).u8(static_cast<unsigned>(value));
        }
    };
    const auto global = [&](const char* name) { b.op(v.compiled ? op::GlobalRef2 : op::GlobalRef).ref(name); };
    const bool swapped = !v.compiled && !v.assign21;
    // target = value
    const auto assign = [&](const char* target, auto value) {
        if (swapped) {
            global(target);
            value();
            b.op(op::AssignSwapped);
        } else {
            value();
            global(target);
            b.op(op::Assign);
        }
        b.op(op::ExprStatement);
    };
    b.label("gint").op(op::GlobalInt).i32(v.intValue);
    b.label("gstr").op(op::GlobalStr8).sized8(v.strSize, "Ho");
    b.label("gother").op(op::GlobalInt).i32(0);
    if (v.extraGlobal) b.op(op::GlobalInt).i32(1);
    const auto func = [&] {
        b.label("func");
        literal(3);
        b.op(op::ExprStatement);
        mark();
        b.op(kAmpersandByte).op(kEndByte);
    };
    if (v.mainLast) func();
    b.label("main");
    assign(v.reference, [&] { literal(v.literal); });
    mark();
    b.label("test");
    global("gint");
    b.jump(op::CondJump, "end");
    mark();
    assign("gint", [&] {
        global("gint");
        literal(1);
        b.op(9);
    });
    mark();
    global("gint");
    b.jump(op::CondJump, "next");
    mark();
    b.jump(op::Goto, "test");  // continue
    b.label("next");
    b.op(kJumpByte).ref(v.loopBack, v.backInto);
    b.label("end");
    mark();
    b.op(op::ArgsStart).op(op::CallScript).ref(v.called).op(op::ExprStatement);
    mark();
    b.op(op::ArgsStart).op(op::StringLit).str8(v.text);
    b.op(op::CallBuiltin).u16(0x3151).op(op::ExprStatement);
    if (v.extraStatement) {
        mark();
        literal(2);
        b.op(op::ExprStatement);
    }
    b.endFunction();
    if (!v.mainLast) func();
    if (v.extraFunction) b.label("more").endFunction();
    if (v.unknownTag) b.op(0x7E);
    Bytes script = b.script(v.mainAt);
    script.resize(script.size() - v.cut);
    return script;
}

bool allFaithful(const ScriptVerdict& verdict) {
    if (!verdict.others.empty()) return false;
    for (const ItemVerdict& item : verdict.items) {
        if (item.verdict != Verdict::Faithful) return false;
    }
    return true;
}

TEST(ComparedAsRead, SaysTheSameExactlyWhenTheFullComparisonFindsNothing) {
    struct Case {
        const char* what;
        Variant rebuilt;
        bool same;  // what the full comparison finds
        bool told;  // and whether reading against the form tells it
        Variant compiled = {.compiled = true};
    };
    const Case cases[] = {
        {"the same program in the compiler's encoding", {}, true, true},
        // Faithful, but a 21 cannot be read against the form: the full
        // comparison answers.
        {"the same bytes, which hold 21s", {.compiled = true}, true, false},
        {"an assignment as 21", {.assign21 = true}, true, false},
        {"one literal", {.literal = 6}, false, false},
        {"one jump target", {.loopBack = "end"}, false, false},
        {"one jump into an instruction", {.backInto = 1}, false, false},
        {"one global's size", {.strSize = 9}, false, false},
        {"one global's value", {.intValue = 8}, false, false},
        {"one text", {.text = "Ho"}, false, false},
        {"another function called", {.called = "main"}, false, false},
        {"another global referred to", {.reference = "gother"}, false, false},
        {"a statement more", {.extraStatement = true}, false, false},
        {"a function more", {.extraFunction = true}, false, false},
        {"a global more", {.extraGlobal = true}, false, false},
        {"main in another place", {.mainLast = true}, false, false},
        // The assignments of a function are put in order whether or not
        // the one in front of it holds any.
        {"main in another place in both", {.mainLast = true}, true, true, {.compiled = true, .mainLast = true}},
        {"main another function", {.mainAt = "func"}, false, false},
        {"a function fewer", {}, false, false, {.compiled = true, .extraFunction = true}},
        {"a global fewer", {}, false, false, {.compiled = true, .extraGlobal = true}},
        {"cut short in its last instruction", {.cut = 1}, false, false},
        // What the walk does not reach counts in neither: the compiled
        // script's own stop is told apart from the comparison.
        {"cut short alike", {.cut = 1}, true, true, {.cut = 1}},
        {"a byte behind the last record that begins none", {.unknownTag = true}, true, true},
    };
    for (const Case& c : cases) {
        const CanonicalScript original = canonicalForm(build(c.compiled), InstructionNames::Left);
        const Bytes rebuilt = build(c.rebuilt);
        const ScriptVerdict full =
            compareScripts(original, SourceLines("the compiled script", "", {}),
                           canonicalForm(rebuilt, InstructionNames::Left), SourceLines("the rebuilt script", "", {}));
        EXPECT_EQ(allFaithful(full), c.same) << c.what;
        const bool told = hasCanonicalForm(rebuilt, original);
        EXPECT_EQ(told, c.told) << c.what;
        if (told) {
            EXPECT_EQ(formatReport("t.slc", everyItemFaithful(original)), formatReport("t.slc", full)) << c.what;
        }
    }
    EXPECT_EQ(formatReport("t.slc", everyItemFaithful(canonicalForm(build({.compiled = true})))),
              "t.slc: 2 functions, 3 globals: all rebuilt faithfully\n");
}

}  // namespace
}  // namespace kovrin::check
