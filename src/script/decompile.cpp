#include "script/decompile.hpp"

#include <sstream>

#include "reader/script_decoder.hpp"
#include "format/slc_header.hpp"

namespace kovrin {

Decompiled decompile(std::span<const std::uint8_t> bytes, std::string_view inputName,
                     std::string_view outputName) {
    Decompiled result;
    std::istringstream in(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    std::ostringstream out;
    std::ostringstream console;
    const int failed = decodeScript(in, out, inputName, outputName, console);
    result.text = std::move(out).str();
    result.messages = std::move(console).str();
    SlcHeader header;
    const bool script = header.parse(bytes) && header.isValid();
    result.outcome = !script ? DecodeOutcome::NotACompiledScript
                     : failed != 0 ? DecodeOutcome::Failed
                                   : DecodeOutcome::Decoded;
    return result;
}

}  // namespace kovrin
