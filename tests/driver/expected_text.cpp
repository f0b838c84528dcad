/*
 * Builds the console and file text that the driver's tests compare with, out of small pieces.
 * Whole runs are wrapped by console(), which puts the banner before a body and the summary after
 * it; the per-file helpers supply that body. tinyScript() and tinySource() are a pair, input and
 * decoded output.
 */
#include "driver/expected_text.hpp"

#include <sstream>

#include "script/script_decoder.hpp"

namespace kovrin::test {

std::string banner() {
    // Both ruled lines come out 79 columns wide: 64 dashes and 15 characters, then 20 dashes and
    // 59.
    return std::string(64, '-') + " Kovrin v1.00 -\n" + std::string(20, '-') +
           " Telix SALT decompiler: compiled .slc back to .slt source -\n\n";
}

std::string summary(bool failed) {
    return std::string("\r    \n") + (failed ? "There were errors.\n" : "No errors.\n");
}

std::string console(std::string_view body, bool failed) {
    return banner() + std::string(body) + summary(failed);
}

std::string usageConsole() { return banner() + "usage: Kovrin filename.slc [...]\n"; }

std::string decodedLines(std::string_view input, std::string_view output) {
    return "De-Compiling: " + std::string(input) + "\n          to: " + std::string(output) +
           "...\n\r0%\r\r100%\r";
}

std::string invalidLines(std::string_view input, std::string_view output) {
    return "De-Compiling: " + std::string(input) + "\n          to: " + std::string(output) +
           "...\n Not a valid .SLC file.\n";
}

std::string tinyScript() {
    // magic, signature, 2 spare bytes, codeSize 5, 2 spare bytes, mainOffset 0,
    // then the integer-global record: tag 0x1A and a 4-byte value.
    static const char bytes[] = {0x0B, 0x1D, 0x2B, 0x1A, 0, 0, 5, 0, 0, 0, 0, 0,
                                 0x1A, 0,    0,    0,    0};
    // The length must be given: read as a C string, the 17 bytes would end at the first zero,
    // after four.
    return std::string(bytes, sizeof bytes);
}

std::string headerComment(std::string_view input) {
    std::ostringstream text;
    // The decoder's own writer makes this text, so expectations built on it follow its wording and
    // don't check it.
    writeHeaderComment(input, text);
    return text.str();
}

std::string tinySource(std::string_view input) {
    return headerComment(input) + "int       Gint1       = 0;\n";
}

std::string question(std::string_view output) {
    return "-- Output file " + std::string(output) +
           " already exists.\n-- Overwrite the file ([Y]es, [N]o, [R]ename)? ";
}

}  // namespace kovrin::test
