#include "decoder/decoded_script.hpp"

#include <cctype>
#include <sstream>

#include "script/script_decoder.hpp"

namespace kovrin::test {

namespace {

std::string afterPrefix(const std::string& whole, const std::string& prefix, const char* marker) {
    if (whole.compare(0, prefix.size(), prefix) == 0) return whole.substr(prefix.size());
    return std::string(marker) + "\n" + whole;
}

// Drops every "\r<digits>%\r" frame.
std::string withoutProgress(const std::string& console) {
    std::string kept;
    std::size_t i = 0;
    while (i < console.size()) {
        if (console[i] == '\r') {
            std::size_t j = i + 1;
            while (j < console.size() && std::isdigit(static_cast<unsigned char>(console[j]))) ++j;
            if (j > i + 1 && j + 1 < console.size() && console[j] == '%' && console[j + 1] == '\r') {
                i = j + 2;
                continue;
            }
        }
        kept.push_back(console[i]);
        ++i;
    }
    return kept;
}

}  // namespace

DecodedScript decodeFile(const std::vector<std::uint8_t>& file) {
    std::istringstream in(std::string(file.begin(), file.end()));
    std::ostringstream out;
    std::ostringstream console;
    const int result = decodeScript(in, out, "host.slc", "host.slt", console);

    std::ostringstream header;
    writeHeaderComment("host.slc", header);
    return {result, afterPrefix(out.str(), header.str(), "<output without the header comment>"),
            afterPrefix(withoutProgress(console.str()),
                        "De-Compiling: host.slc\n          to: host.slt...\n",
                        "<console without the De-Compiling lines>")};
}

}  // namespace kovrin::test
