#!/usr/bin/env bash
# Whole-process figures of the kovrin executable (Release build):
#   1. Batches of small scripts, 1,000 and 10,000 in one directory: `cp` of
#      the files, `kovrin -o '*'` (one process, the tool's own search),
#      `kovrin -o *.slc` (one process, every file named by the shell) and
#      `xargs -n 200 -P 8 kovrin -o` over the names (many processes, eight
#      at a time), taken in turn in every round; the median of the rounds
#      and the ratios to `cp` and to '*'.
#   2. One tiny script (examples/hello.slc, 40 bytes) against `cp` of it:
#      the median time of one process over rounds of 100 runs each.
#   3. Peak memory (maximum resident set size) and time of one run on each
#      input of the memory table, up to 1 MB, with the output sent to
#      /dev/null through a link (some outputs are hundreds of megabytes).
#   4. kovrin-cc against the number of its diagnostics: a source of 20,000
#      and one of 40,000 statements that each get a warning (kovrin's text
#      for a global it could not name); the time should double, not
#      quadruple. And, where ../shared/bench/medium is present, kovrin-cc
#      on kovrin's texts of its scripts: all of them in one run (into an
#      output directory), one process each, and the same number of runs of
#      kovrin-cc --version (the cost of starting a process), taken in turn
#      in every round. OTHER_KOVRIN_CC, when given (another commit's
#      kovrin-cc, built alike), is run one process a text in the same
#      rounds, as that commit's users had to run it when it took one source.
#
#   bench/whole_process.sh [BUILD_DIR [OTHER_KOVRIN_CC]]   (BUILD_DIR:
#   default build-bench, configured with -DCMAKE_BUILD_TYPE=Release
#   -DKOVRIN_BENCH=ON; it is built here)
#
# The files are made below $TMPDIR (default /tmp): TMPDIR=/dev/shm measures
# on a memory file system, without the disk. The figures are wall-clock
# times of the whole command; on a shared machine run it on an idle core
# (taskset -c N bench/whole_process.sh) and compare medians.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-bench}
other_cc=${2:+$(realpath "$2")}
if [[ ! -f "$build/CMakeCache.txt" ]]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKOVRIN_BENCH=ON -DKOVRIN_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target kovrin kovrin-cc kovrin_bench_inputs >/dev/null
kovrin=$(realpath "$build/kovrin")
kovrin_cc=$(realpath "$build/kovrin-cc")
inputs=$(realpath "$build/bench/kovrin_bench_inputs")
hello=$(realpath examples/hello.slc)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Seconds since some fixed moment, to the microsecond (bash 5 keeps it in
# EPOCHREALTIME; reading it costs no process).
[[ -n ${EPOCHREALTIME:-} ]] || { echo "whole_process.sh needs bash 5 or later" >&2; exit 1; }
# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# Runs "$@" and appends its time in seconds to the file $timings/$label.
timed() {
    local label=$1
    shift
    local t0=$EPOCHREALTIME
    "$@"
    local t1=$EPOCHREALTIME
    echo "$t1 - $t0" | bc -l >>"$timings/$label"
}
ms() { printf '%8.1f ms' "$(echo "$1 * 1000" | bc -l)"; }
ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }

kovrin_star() { (cd "$1" && "$kovrin" -o '*' >/dev/null 2>"$work/console.txt") || true; }
kovrin_names() { (cd "$1" && "$kovrin" -o *.slc >/dev/null 2>"$work/console.txt") || true; }
kovrin_xargs() {
    (cd "$1" && printf '%s\0' *.slc | xargs -0 -n 200 -P 8 "$kovrin" -o >/dev/null 2>&1) || true
}
copy_all() { cp "$1"/*.slc "$2/"; }

# --- 1. batches of small scripts ----------------------------------------------
for count in 1000 10000; do
    dir="$work/batch$count"
    mkdir -p "$dir/scripts" "$dir/copy"
    "$inputs" small "$dir/scripts" "$count"
    timings="$dir/timings"
    mkdir -p "$timings"
    rounds=$((count > 1000 ? 5 : 9))
    # A first round of each, not counted: it writes the outputs and copies
    # that every counted round then replaces, as a repeated run would.
    copy_all "$dir/scripts" "$dir/copy"
    kovrin_star "$dir/scripts"
    for ((r = 0; r < rounds; r++)); do
        timed cp copy_all "$dir/scripts" "$dir/copy"
        timed star kovrin_star "$dir/scripts"
        grep -q "No errors." "$work/console.txt" || { echo "kovrin reported errors"; tail -5 "$work/console.txt"; }
        timed names kovrin_names "$dir/scripts"
        timed xargs kovrin_xargs "$dir/scripts"
    done
    bytes=$(cat "$dir"/scripts/*.slc | wc -c)
    outbytes=$(cat "$dir"/scripts/*.slt | wc -c)
    cp_t=$(median <"$timings/cp")
    star_t=$(median <"$timings/star")
    names_t=$(median <"$timings/names")
    xargs_t=$(median <"$timings/xargs")
    printf '%d small scripts in one directory, %d bytes in, %d bytes out (median of %d rounds)\n' \
        "$count" "$bytes" "$outbytes" "$rounds"
    printf '  cp *.slc:                       %s\n' "$(ms "$cp_t")"
    printf "  kovrin -o '*':                  %s   %s x cp\n" "$(ms "$star_t")" "$(ratio "$star_t" "$cp_t")"
    printf "  kovrin -o *.slc (%5d names):  %s   %s x '*'\n" "$count" "$(ms "$names_t")" "$(ratio "$names_t" "$star_t")"
    printf "  xargs -n 200 -P 8 kovrin -o:    %s   %s x '*'\n" "$(ms "$xargs_t")" "$(ratio "$xargs_t" "$star_t")"
    rm -rf "$dir"
done

# --- 2. one tiny script -------------------------------------------------------
mkdir -p "$work/tiny/copy"
cp "$hello" "$work/tiny/hello.slc"
timings="$work/tiny/timings"
mkdir -p "$timings"
tiny_kovrin() { for ((i = 0; i < 100; i++)); do "$kovrin" -o "$work/tiny/hello.slc" >/dev/null 2>&1; done; }
tiny_cp() { for ((i = 0; i < 100; i++)); do cp "$work/tiny/hello.slc" "$work/tiny/copy/"; done; }
tiny_kovrin
tiny_cp
for ((r = 0; r < 9; r++)); do
    timed cp tiny_cp
    timed kovrin tiny_kovrin
done
cp_t=$(echo "$(median <"$timings/cp") / 100" | bc -l)
kovrin_t=$(echo "$(median <"$timings/kovrin") / 100" | bc -l)
printf '\none tiny script (%d bytes), one process (median of 9 rounds of 100 runs)\n' "$(stat -c %s "$hello")"
printf '  cp:        %s\n' "$(ms "$cp_t")"
printf '  kovrin -o: %s   %s x cp\n' "$(ms "$kovrin_t")" "$(ratio "$kovrin_t" "$cp_t")"

# --- 3. peak memory ----------------------------------------------------------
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

# --- 4. kovrin-cc: diagnostics, and kovrin's texts of compiler-shaped scripts --
mkdir -p "$work/cc/timings"
timings="$work/cc/timings"
for count in 20000 40000; do
    { echo 'main()'; echo '{'; for ((i = 0; i < count; i++)); do echo '  ??UNKNOWN_GLOBAL??;'; done; echo '}'; } \
        >"$work/cc/warnings$count.slt"
    # 40,000 statements are more code than a script holds: the error that
    # says so comes last, behind every warning.
    cc_warnings() { "$kovrin_cc" -f -o "$work/cc/out.slc" "$1" 2>"$work/cc/messages.txt" || true; }
    for ((r = 0; r < 5; r++)); do
        timed "warnings$count" cc_warnings "$work/cc/warnings$count.slt"
    done
done
w20=$(median <"$timings/warnings20000")
w40=$(median <"$timings/warnings40000")
printf '\nkovrin-cc, one warning a statement (median of 5 runs)\n'
printf '  20,000 warnings: %s\n' "$(ms "$w20")"
printf '  40,000 warnings: %s   %s x 20,000\n' "$(ms "$w40")" "$(ratio "$w40" "$w20")"

shared=../shared/bench/medium
if [[ -d "$shared" ]]; then
    mkdir -p "$work/cc/medium" "$work/cc/compiled"
    "$kovrin" -o --no-progress --output-dir="$work/cc/medium" "$shared/*.slc" >/dev/null 2>&1 || true
    texts=("$work"/cc/medium/*.slt)
    source_bytes=$(cat "${texts[@]}" | wc -c)
    one_run() { "$kovrin_cc" -f --output-dir="$work/cc/compiled" "${texts[@]}" 2>/dev/null || true; }
    each_text() { for t in "${texts[@]}"; do "$1" -f -o "$work/cc/out.slc" "$t" 2>/dev/null || true; done; }
    start_all() { for t in "${texts[@]}"; do "$kovrin_cc" --version >/dev/null; done; }
    for ((r = 0; r < 9; r++)); do
        timed batch one_run
        timed medium each_text "$kovrin_cc"
        timed start start_all
        [[ -z $other_cc ]] || timed other each_text "$other_cc"
    done
    batch_t=$(median <"$timings/batch")
    medium_t=$(median <"$timings/medium")
    start_t=$(median <"$timings/start")
    mbs() { printf '%5.1f MB/s of source' "$(echo "$source_bytes / $1 / 1000000" | bc -l)"; }
    printf '\nkovrin-cc on kovrin'"'"'s texts of %s (%d texts, %d bytes; median of 9 rounds)\n' \
        "$shared" "${#texts[@]}" "$source_bytes"
    printf '  all texts in one run:          %s   %s\n' "$(ms "$batch_t")" "$(mbs "$batch_t")"
    printf '  one process a text:            %s   %s   %s x one run\n' "$(ms "$medium_t")" "$(mbs "$medium_t")" \
        "$(ratio "$medium_t" "$batch_t")"
    printf '  as many kovrin-cc --version:   %s\n' "$(ms "$start_t")"
    if [[ -n $other_cc ]]; then
        other_t=$(median <"$timings/other")
        printf '  %s, one process a text: %s   %s   %s x one run\n' "$other_cc" "$(ms "$other_t")" "$(mbs "$other_t")" \
            "$(ratio "$other_t" "$batch_t")"
    fi
fi
