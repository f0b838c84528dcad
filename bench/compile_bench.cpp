// In-process benchmark of the compiler: the decompiled text of the realistic
// 64 KB script, compiled from memory.
//
//   CompileRealistic/N   the text of a realistic script of N bytes of code;
//                        bytes_per_second is source text compiled per second
//                        (the target is 20 MB/s)
//
// It also reports out_bytes, the size of the compiled script.
#include <benchmark/benchmark.h>

#include <string>

#include "compiler/compile.hpp"
#include "limits/script_generators.hpp"
#include "script/decompile.hpp"

namespace {

void CompileRealistic(benchmark::State& state) {
    const kovrin::test::Bytes file = kovrin::test::realisticScript(static_cast<std::size_t>(state.range(0)), 1);
    const std::string source = kovrin::decompile(file, "realistic.slc", "realistic.slt").text;
    std::size_t out = 0;
    for (auto _ : state) {
        const kovrin::Compiled compiled = kovrin::compile(source);
        if (!compiled.ok()) {
            state.SkipWithError("the realistic script's text does not compile");
            return;
        }
        out = compiled.bytes.size();
        benchmark::DoNotOptimize(compiled.bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
    state.counters["out_bytes"] = static_cast<double>(out);
}
BENCHMARK(CompileRealistic)->Arg(65000)->Unit(benchmark::kMicrosecond);

}  // namespace
