#include "example_scripts.hpp"

#include "format/opcodes.hpp"
#include "support/code_builder.hpp"

namespace kovrin::examples {

namespace {

using test::CodeBuilder;

// Telix built-in function codes used below.
constexpr std::uint16_t kCarrier = 0x3106;
constexpr std::uint16_t kCputs = 0x310F;
constexpr std::uint16_t kDelay = 0x3114;
constexpr std::uint16_t kDial = 0x3117;
constexpr std::uint16_t kHangup = 0x313A;
constexpr std::uint16_t kInkey = 0x313C;
constexpr std::uint16_t kPrints = 0x3151;
constexpr std::uint16_t kPrintsc = 0x3152;
constexpr std::uint16_t kWaitfor = 0x318E;
// Telix integer variable index of _dial_time.
constexpr unsigned kDialTime = 6;

CodeBuilder& callBuiltin(CodeBuilder& b, std::uint16_t code) { return b.op(op::CallBuiltin).u16(code); }

// main()
// {
//   prints( "Hello from Kovrin!" );
// }
std::vector<std::uint8_t> hello() {
    CodeBuilder b;
    b.label("main").op(op::ArgsStart).op(op::StringLit).str8("Hello from Kovrin!");
    callBuiltin(b, kPrints).op(op::ExprStatement).endFunction();
    return b.script("main");
}

// A dialling script: three globals, main, and a function with two
// parameters, a local, a while loop with break and continue, and returns.
std::vector<std::uint8_t> callbbs() {
    CodeBuilder b;
    b.label("tries").op(op::GlobalInt).i32(3);
    b.label("number").op(op::GlobalStr8).sized8(40, "555-1234");
    b.label("init").op(op::GlobalStr16).sized16(300, "ATZ\r");

    // main: cputs( init ); _dial_time = 45;
    //       if ( dialer( number, tries ) > 0 ) prints( "Connected" ) else { prints( "No answer" ); hangup(); }
    //       tries = tries - 1;
    b.label("main");
    b.op(op::ArgsStart).op(op::GlobalRef).ref("init");
    callBuiltin(b, kCputs).op(op::ExprStatement);
    b.op(op::PredefInt).u8(kDialTime).op(op::Int8Lit).u8(45).op(op::AssignSwapped).op(op::ExprStatement);
    b.op(op::ArgsStart).op(op::GlobalRef).ref("tries").op(op::GlobalRef).ref("number");
    b.op(op::CallScript).ref("dialer").op(op::Int8Lit).u8(0).op(11 /* > */);
    b.jump(op::CondJump, "else");
    b.op(op::ArgsStart).op(op::StringLit).str8("Connected");
    callBuiltin(b, kPrints).op(op::ExprStatement);
    b.jump(op::Jump, "endif");
    b.label("else").op(op::ArgsStart).op(op::StringLit).str8("No answer");
    callBuiltin(b, kPrints).op(op::ExprStatement);
    b.op(op::ArgsStart);
    callBuiltin(b, kHangup).op(op::ExprStatement);
    b.label("endif");
    b.op(op::GlobalRef).ref("tries").op(op::Int8Lit).u8(1).op(9 /* - */);
    b.op(op::GlobalRef).ref("tries").op(op::Assign).op(op::ExprStatement);
    b.label("mainEnd").endFunction();

    // dialer( str number, int tries ): counts attempts in a local.
    b.label("dialer");
    b.op(op::LocalInt).i32(0);                                    // int attempt = 0
    b.label("loop");
    b.op(op::LocalIntRef).i16(-5).op(op::LocalIntRef).i16(1).op(10 /* < */);
    b.jump(op::CondJump, "loopEnd");
    b.op(op::LocalIntRef).i16(-5).op(op::Increment).op(op::ExprStatement);
    b.op(op::ArgsStart).op(op::StringLit).str8("Dialing ");
    callBuiltin(b, kPrintsc).op(op::ExprStatement);
    b.op(op::ArgsStart).op(op::LocalStrRef).i16(0);
    callBuiltin(b, kPrints).op(op::ExprStatement);
    b.op(op::ArgsStart).op(op::Int8Lit).u8(0).op(op::Int8Lit).u8(1).op(op::LocalStrRef).i16(0);
    callBuiltin(b, kDial);
    b.jump(op::CondJump, "noAnswer");
    b.jump(op::Goto, "loopEnd");                                  // break
    b.label("noAnswer").op(op::ArgsStart);
    callBuiltin(b, kCarrier).op(op::Not);
    b.jump(op::CondJump, "online");
    b.jump(op::Goto, "loop");                                     // continue
    b.label("online").op(op::LocalIntRef).i16(-5);
    b.op(op::Goto).ref("dialerEnd", 1);                           // return( attempt )
    b.jump(op::Jump, "loop");
    b.label("loopEnd").op(op::Int8Lit).u8(0);
    b.op(op::Goto).ref("dialerEnd", 1);                           // return( 0 )
    b.label("dialerEnd").endFunction();
    return b.script("main");
}

// A login script: a do/while loop left by break and continue, a nested
// do/while, gotos forward and backward, a return without a value, and
// string escapes.
std::vector<std::uint8_t> retry() {
    CodeBuilder b;
    b.label("main");
    b.op(op::LocalStr).sized8(20, "");                            // str reply[20]   key -23
    b.op(op::LocalInt).i32(0);                                    // int rounds = 0  key -28
    b.label("top");
    b.op(op::LocalIntRef).i16(-28).op(op::Increment).op(op::ExprStatement);
    b.label("body");
    b.op(op::ArgsStart).op(op::StringLit).str8("Waiting for \"login:\"\r\n");
    callBuiltin(b, kCputs).op(op::ExprStatement);
    b.op(op::ArgsStart).op(op::Int8Lit).u8(10).op(op::StringLit).str8("login:");
    callBuiltin(b, kWaitfor);
    b.jump(op::CondJump, "notYet");
    b.jump(op::Goto, "afterTest");                                // break out of the do/while
    b.label("notYet").op(op::ArgsStart);
    callBuiltin(b, kInkey).op(op::Int8Lit).u8(27).op(14 /* == */);
    b.jump(op::CondJump, "noKey");
    b.jump(op::Goto, "bail");                                     // goto forward
    b.label("noKey").op(op::ArgsStart);
    callBuiltin(b, kCarrier);
    b.jump(op::CondJump, "wait");
    b.jump(op::Goto, "test");                                     // continue
    b.label("wait").op(op::ArgsStart).op(op::Int8Lit).u8(1);
    callBuiltin(b, kDelay).op(op::ExprStatement);
    b.op(op::ArgsStart);
    callBuiltin(b, kCarrier).op(op::Not);
    b.jump(op::DoWhileTest, "wait");                              // inner do/while
    b.op(op::LocalStrRef).i16(-23).op(op::StringLit).str8("^C").op(op::AssignSwapped).op(op::ExprStatement);
    b.label("test").op(op::LocalIntRef).i16(-28).op(op::Int8Lit).u8(3).op(10 /* < */);
    b.jump(op::DoWhileTest, "body");
    b.label("afterTest").op(op::LocalIntRef).i16(-28).op(op::Int8Lit).u8(10).op(10 /* < */);
    b.jump(op::CondJump, "done");
    b.jump(op::Goto, "top");                                      // goto backward
    b.label("done").op(op::Goto).ref("end", 1);                   // return
    b.label("bail").op(op::ArgsStart).op(op::StringLit).str8("Gave up");
    callBuiltin(b, kPrints).op(op::ExprStatement);
    b.label("end").endFunction();
    return b.script("main");
}

}  // namespace

std::vector<ExampleScript> exampleScripts() {
    return {
        {"hello", hello()},
        {"callbbs", callbbs()},
        {"retry", retry()},
    };
}

}  // namespace kovrin::examples
