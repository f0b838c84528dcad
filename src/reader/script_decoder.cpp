#include "reader/script_decoder.hpp"

#include <cstdint>
#include <vector>

#include "reader/slc_header.hpp"
#include "support/display_path.hpp"
#include "support/ruled_line.hpp"

namespace kovrin {

void writeHeaderComment(std::string_view inputName, std::ostream& out) {
    const std::string shown = displayPath(inputName);
    out << "//";
    writeRuledLine(shown, 76, out);
    out << "// " << shown << '\n'
        << "//\n"
        << "// As decompiled by Kovrin v1.00 -- Telix SALT Decompiler\n"
        << "// Rebuilt from compiled code: names are invented, comments are lost.\n"
        << "//\n"
        << "// Kovrin is free software; see its README for how it works and its limits.\n"
        << "// Telix and SALT are trademarks of deltaComm Development, Inc.\n"
        << "//\n"
        << "// For informational and recovery purposes only.  Decompilation does *not*\n"
        << "// give you the right to use someone else's work as your own.  The original\n"
        << "// author of a compiled SALT file retains all rights to his or her work after\n"
        << "// decompilation.\n"
        << "//" << std::string(76, '-') << '\n'
        << "//\n"
        << '\n';
}

int decodeScript(std::istream& in, std::ostream& out, std::string_view inputName,
                 std::string_view outputName, std::ostream& console) {
    writeHeaderComment(inputName, out);
    console << "De-Compiling: " << displayPath(inputName) << "\n          to: "
            << displayPath(outputName) << "...\n";

    std::uint8_t headerBytes[kSlcHeaderSize];
    in.read(reinterpret_cast<char*>(headerBytes), kSlcHeaderSize);
    SlcHeader header;
    if (static_cast<std::size_t>(in.gcount()) != kSlcHeaderSize || !header.parse(headerBytes) ||
        !header.isValid()) {
        console << " Not a valid .SLC file.\n";
        return 1;
    }
    // The record walk follows here.
    return 0;
}

}  // namespace kovrin
