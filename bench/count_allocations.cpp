// Counts the allocations the decoder and the whole tool make per script.
//
//   kovrin_count_allocations [COUNT]   (default 1,000 small scripts, 1-4 KB)
//
// Every operator new of the program is counted (the C library's own
// malloc, which the standard streams use for their file buffers, is not).
// Three figures, each over COUNT different small realistic scripts:
//   - a ScriptDecoder made anew for every script, as decodeScript does;
//   - one ScriptDecoder kept for all of them, after it has decoded them
//     once (the sizes it needs are known then);
//   - one whole run of the tool (runKovrin, in this process) over the
//     scripts written to a scratch directory, as `kovrin -o '*'`.
// The scripts are decoded from memory into a sink that discards the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <istream>
#include <new>
#include <ostream>
#include <span>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "driver/run.hpp"
#include "limits/script_generators.hpp"
#include "script/script_decoder.hpp"

namespace {

std::uint64_t allocations = 0;

void* counted(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void* countedAligned(std::size_t size, std::align_val_t alignment) {
    ++allocations;
    const auto a = static_cast<std::size_t>(alignment);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t a) { return countedAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return countedAligned(size, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using kovrin::test::Bytes;

// Keeps nothing, and takes no storage for it.
class Sink : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// A small script as the whole-process benchmark makes them.
Bytes smallScript(int i) {
    return kovrin::test::realisticScript(1000 + static_cast<std::size_t>(i % 7) * 500,
                                         static_cast<std::uint32_t>(i + 1));
}

double perScript(std::uint64_t count, int scripts) {
    return static_cast<double>(count) / static_cast<double>(scripts);
}

// Decodes every script with `decoder`; the most allocations one of them made.
// (Out of line, so that a profiler can be told to look at this pass alone.)
[[gnu::noinline]] std::uint64_t decodeEach(kovrin::ScriptDecoder& decoder,
                                           const std::vector<Bytes>& scripts, std::ostream& out,
                                           std::ostream& console) {
    std::uint64_t most = 0;
    for (const Bytes& script : scripts) {
        const std::uint64_t start = allocations;
        decoder.decode(std::span<const std::uint8_t>(script), out, "s.slc", "s.slt", console);
        most = std::max(most, allocations - start);
    }
    return most;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    if (count <= 0) {
        std::fprintf(stderr, "usage: kovrin_count_allocations [COUNT]\n");
        return 2;
    }
    std::vector<Bytes> scripts;
    for (int i = 0; i < count; ++i) scripts.push_back(smallScript(i));
    Sink sink;
    std::ostream out(&sink);
    std::ostream console(&sink);

    std::uint64_t before = allocations;
    for (const Bytes& script : scripts) {
        kovrin::ScriptDecoder decoder;
        decoder.decode(std::span<const std::uint8_t>(script), out, "s.slc", "s.slt", console);
    }
    const std::uint64_t anew = allocations - before;

    kovrin::ScriptDecoder kept;
    for (const Bytes& script : scripts) {
        kept.decode(std::span<const std::uint8_t>(script), out, "s.slc", "s.slt", console);
    }
    before = allocations;
    const std::uint64_t most = decodeEach(kept, scripts, out, console);
    const std::uint64_t again = allocations - before;

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kovrin-allocations-" + std::to_string(count));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "s%05d.slc", i);
        std::ofstream file(dir / name, std::ios::binary);
        file.write(reinterpret_cast<const char*>(scripts[static_cast<std::size_t>(i)].data()),
                   static_cast<std::streamsize>(scripts[static_cast<std::size_t>(i)].size()));
    }
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    std::istringstream noAnswers;
    before = allocations;
    const int status = kovrin::runKovrin({"kovrin", "-o", "*"}, noAnswers, out, console);
    const std::uint64_t run = allocations - before;
    std::filesystem::current_path(here);
    std::filesystem::remove_all(dir);

    std::printf("allocations per script, over %d small scripts\n", count);
    std::printf("  a decoder made for each script:     %8.1f\n", perScript(anew, count));
    std::printf("  one decoder kept, second pass:      %8.1f  (at most %llu for one script)\n",
                perScript(again, count), static_cast<unsigned long long>(most));
    std::printf("  whole run of kovrin -o '*':         %8.1f  (exit status %d)\n",
                perScript(run, count), status);
    return 0;
}
