#!/usr/bin/env bash
# Whole-process figures of the kovrin executable (Release build):
#   1. `kovrin -o` on 1,000 small scripts in one run, against `cp` of the
#      same files, in the same script; the best of several rounds of each,
#      and their ratio.
#   2. Peak memory (maximum resident set size) and time of one run on each
#      input of the memory table, up to 1 MB, with the output sent to
#      /dev/null through a link (some outputs are hundreds of megabytes).
#
#   bench/whole_process.sh [BUILD_DIR]   (default build-bench, configured with
#   -DCMAKE_BUILD_TYPE=Release -DKOVRIN_BENCH=ON; it is built here)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-bench}
if [[ ! -f "$build/CMakeCache.txt" ]]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKOVRIN_BENCH=ON -DKOVRIN_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target kovrin kovrin_bench_inputs >/dev/null
kovrin=$(realpath "$build/kovrin")
inputs=$(realpath "$build/bench/kovrin_bench_inputs")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
now() { date +%s.%N; }

# --- 1. 1,000 small scripts -------------------------------------------------
mkdir -p "$work/scripts" "$work/copy"
"$inputs" small "$work/scripts" 1000
bytes=$(cat "$work"/scripts/*.slc | wc -c)
rounds=7
best_cp=999999; best_kovrin=999999
for ((r = 0; r < rounds; r++)); do
    rm -f "$work"/copy/*
    t0=$(now); cp "$work"/scripts/*.slc "$work/copy/"; t1=$(now)
    best_cp=$(echo "$t1 - $t0" | bc -l | awk -v b="$best_cp" '{ print ($1 < b) ? $1 : b }')
    rm -f "$work"/scripts/*.slt
    t0=$(now); (cd "$work/scripts" && "$kovrin" -o '*' >/dev/null 2>"$work/console.txt") || true; t1=$(now)
    best_kovrin=$(echo "$t1 - $t0" | bc -l | awk -v b="$best_kovrin" '{ print ($1 < b) ? $1 : b }')
done
grep -q "No errors." "$work/console.txt" || { echo "kovrin reported errors"; tail -5 "$work/console.txt"; }
outbytes=$(cat "$work"/scripts/*.slt | wc -c)
printf 'small scripts: 1000 files, %d bytes in, %d bytes out\n' "$bytes" "$outbytes"
printf '  cp:        %.1f ms\n' "$(echo "$best_cp * 1000" | bc -l)"
printf '  kovrin -o: %.1f ms\n' "$(echo "$best_kovrin * 1000" | bc -l)"
printf '  ratio kovrin/cp: %.2f (best of %d rounds each)\n' "$(echo "$best_kovrin / $best_cp" | bc -l)" "$rounds"

# --- 2. peak memory ----------------------------------------------------------
mkdir -p "$work/memory"
"$inputs" memory "$work/memory"
printf '\n%-34s %10s %12s %10s\n' "input" "bytes" "peak RSS KB" "seconds"
for f in "$work"/memory/*.slc; do
    name=$(basename "$f" .slc)
    ln -sf /dev/null "${f%.slc}.slt"
    if [[ -x /usr/bin/time ]]; then
        /usr/bin/time -f '%M %e' -o "$work/time.txt" "$kovrin" -o "$f" >/dev/null 2>&1 || true
        read -r rss secs < <(tail -n 1 "$work/time.txt")
    else
        rss=$(python3 -c 'import resource,subprocess,sys; subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL); print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$kovrin" -o "$f")
        secs="-"
    fi
    printf '%-34s %10d %12s %10s\n' "$name" "$(stat -c %s "$f")" "$rss" "$secs"
done
