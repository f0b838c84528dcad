// What the tool is expected to show and write, assembled for the driver's
// tests: the console banner and closing lines, the console lines of one
// decoded file, and a tiny compiled script whose decoding is one fixed line.
#pragma once

#include <string>
#include <string_view>

namespace kovrin::test {

// The two ruled banner lines and the empty line.
std::string banner();

// "\r    \n" and the summary line.
std::string summary(bool failed);

// The whole console text of a run: banner, `body`, summary.
std::string console(std::string_view body, bool failed);

// The same for a run that stopped at the usage line.
std::string usageConsole();

// Console lines for one script decoded from `input` into `output` whose code
// area was read to its end.
std::string decodedLines(std::string_view input, std::string_view output);

// Console lines for a file that proved not to be a compiled script.
std::string invalidLines(std::string_view input, std::string_view output);

// A compiled script with one integer global of value 0 and nothing else.
std::string tinyScript();

// The source file decoded from tinyScript() when shown as `input`.
std::string tinySource(std::string_view input);

// The header comment alone, as written for an input shown as `input`.
std::string headerComment(std::string_view input);

// The overwrite question for an existing output file.
std::string question(std::string_view output);
inline constexpr std::string_view kComplaint = "\a   Please enter Y, N or R.\n";
inline constexpr std::string_view kNameQuestion = "-- Enter new name: ";

}  // namespace kovrin::test
