// The checker's text report for one compiled script, made from its verdict.
//
// The first line sums the file up; each function or global that is not
// rebuilt faithfully, and each difference that belongs to none of them, has
// a line of its own below it, in file order:
//
//   callbbs.slc: 2 functions, 3 globals: all rebuilt faithfully
//   retry.slc: 3 functions, 1 global: 3 of 4 rebuilt faithfully
//   retry.slc: main: at 01A4 the compiled script jumps to 01D2; line 41 of the rebuilt source ("break;") jumps to 01C0
//   host.slc: Func2: not rebuilt: kovrin could not decode it; line 30 of the rebuilt source does not compile: ...
//
// Every line ends with '\n'; names and quoted lines are written as they are.
#pragma once

#include <string>
#include <string_view>

#include "check/verdict.hpp"

namespace kovrin::check {

std::string formatReport(std::string_view fileName, const ScriptVerdict& verdict);

}  // namespace kovrin::check
