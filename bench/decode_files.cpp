// kovrin_decode_files: compiled scripts decoded in process, the way the
// in-process figures of docs/performance.md are taken.
//
//   kovrin_decode_files ROUNDS FILE.slc...
//
// The files are read into memory first; then one decoder (no progress
// figure, no line map) decodes each of them ROUNDS times over into a sink
// that keeps nothing, so that a run's time is decoding and nothing else.
// Time two builds of it side by side (farm-bench --vs), or count the
// instructions of ScriptDecoder::decode with callgrind. It prints the
// number of bytes decoded text came to, which must be the same for two
// builds that decode alike.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <span>
#include <streambuf>
#include <vector>

#include "script/script_decoder.hpp"

namespace {

class Sink : public std::streambuf {
public:
    unsigned long long count = 0;

protected:
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) ++count;
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char*, std::streamsize n) override {
        count += static_cast<unsigned long long>(n);
        return n;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: kovrin_decode_files ROUNDS FILE.slc...\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    std::vector<std::vector<std::uint8_t>> files;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "kovrin_decode_files: %s: can't read\n", argv[i]);
            return 1;
        }
        files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    kovrin::ScriptDecoder decoder;
    decoder.showProgress(false);
    Sink text;
    Sink console;
    std::ostream out(&text);
    std::ostream messages(&console);
    for (int r = 0; r < rounds; ++r) {
        for (const std::vector<std::uint8_t>& file : files) {
            decoder.decode(std::span<const std::uint8_t>(file.data(), file.size()), out, "in.slc", "in.slt",
                           messages);
        }
    }
    std::printf("%llu\n", text.count);
    return 0;
}
