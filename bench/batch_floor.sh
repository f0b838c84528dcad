#!/usr/bin/env bash
# kovrin -o '*' on batches of small scripts against the whole-or-nothing
# floor (bench/whole_or_nothing_floor.cpp: read each file, write it under a
# temporary name created exclusively, rename it over NAME.slt; nothing
# decoded), new outputs and replacing, 1,000 and 10,000 scripts.
#
#   bench/batch_floor.sh KOVRIN FLOOR SCRIPTS_DIR [KOVRIN_B]
#
# SCRIPTS_DIR holds the small scripts (e.g. kovrin_bench_inputs small DIR
# 1000, or a folder of compiled scripts); they are copied as often as needed
# to make up each batch. With KOVRIN_B (another build, e.g. the commit
# before a change) it is timed too, in the same rounds. The commands run in
# turn, A B floor A B floor ..., each timed alone (removing the outputs
# before a "new outputs" run is not timed); the medians and the ratios to
# the floor are printed, then each command's ratio to the floor taken round
# by round (the floor run beside it), as the median of the rounds and their
# range: on a shared machine whose speed drifts, the rounds' ratios move
# less than the medians of the times.
set -euo pipefail
kovrin=$(realpath "$1")
floor=$(realpath "$2")
source_dir=$(realpath "$3")
kovrin_b=${4:+$(realpath "$4")}
[[ -n ${EPOCHREALTIME:-} ]] || { echo "batch_floor.sh needs bash 5 or later" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
timed() {
    local label=$1
    shift
    local t0=$EPOCHREALTIME
    "$@" >/dev/null 2>&1 || true
    local t1=$EPOCHREALTIME
    echo "$t1 - $t0" | bc -l >>"$work/t.$label"
}
run_in() { (cd "$1" && shift && exec "$@"); }

sources=("$source_dir"/*.slc)
for count in 1000 10000; do
    dir="$work/batch$count"
    mkdir -p "$dir"
    for ((i = 0; i < count; i++)); do
        src=${sources[i % ${#sources[@]}]}
        cp "$src" "$dir/b$(printf '%05d' "$i")_$(basename "$src" | tr 'A-Z' 'a-z')"
    done
    rounds=$((count > 1000 ? 7 : 11))
    rm -f "$work"/t.*
    labels=(kovrin floor)
    [[ -n $kovrin_b ]] && labels=(kovrin kovrin_b floor)
    for ((r = 0; r < rounds; r++)); do
        for label in "${labels[@]}"; do
            case $label in
            kovrin) cmd=("$kovrin" -o '*') ;;
            kovrin_b) cmd=("$kovrin_b" -o '*') ;;
            floor) cmd=("$floor") ;;
            esac
            rm -f "$dir"/*.slt
            timed "new.$label" run_in "$dir" "${cmd[@]}"
            timed "replace.$label" run_in "$dir" "${cmd[@]}"
        done
    done
    printf '%d small scripts (median of %d rounds)\n' "$count" "$rounds"
    for kind in new replace; do
        f=$(median <"$work/t.$kind.floor")
        line="  $kind outputs: floor $(printf '%.1f' "$(echo "$f * 1000" | bc -l)") ms"
        for label in "${labels[@]}"; do
            [[ $label == floor ]] && continue
            t=$(median <"$work/t.$kind.$label")
            line+=", $label $(printf '%.1f' "$(echo "$t * 1000" | bc -l)") ms ($(printf '%.2f' "$(echo "$t / $f" | bc -l)") x floor)"
        done
        echo "$line"
        line="    round by round:"
        for label in "${labels[@]}"; do
            [[ $label == floor ]] && continue
            paste "$work/t.$kind.$label" "$work/t.$kind.floor" | awk '{ print $1 / $2 }' >"$work/r"
            line+=" $label $(printf '%.2f' "$(median <"$work/r")") x floor ($(sort -g "$work/r" | head -1 | xargs printf '%.2f') to $(sort -g "$work/r" | tail -1 | xargs printf '%.2f'))"
        done
        echo "$line"
    done
    rm -rf "$dir"
done
