// writeListing: a compiled script shown as it is stored, record by record
// and instruction by instruction.
//
// The listing is read through the same opcode reader and named with the same
// name tables and rules as the decompiler, so every name in it (Gint1,
// Func2, main, Lint1, fp1, Telix's own names) is the name the decompiled
// source uses for the same thing, and every '+' jump carries the reader's
// classification (return, continue, break, or goto when it stays
// unclassified).
//
// It begins with a ruled heading holding the path and the header fields,
// then lists every record in file order. Where the decompiler gives up (an
// invalid header, an unknown tag, the end of the code area) the listing goes
// on to the end of the file and says what it met: unrecognised instructions
// are marked "??", operands that the end of the file cuts short are marked
// and shown as the decompiler reads them. Nothing outside `file` is read,
// whatever the bytes hold.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string_view>

namespace kovrin::dis {

// `path` is shown in the heading; `file` is the whole file, header included.
void writeListing(std::string_view path, std::span<const std::uint8_t> file, std::ostream& out);

}  // namespace kovrin::dis
