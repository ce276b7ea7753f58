#!/usr/bin/env bash
# Times whole runs whose output is huge: a collection that mostly fits makes the search show one
# report per item of its first descent, each naming every item taken so far, so that the output
# runs to millions of lines. What is timed is the whole run, reading and search included, with its
# output going to a file, as `vantorel DIR 256Gb > plan.txt` does.
# Usage: reports-to-file.sh [BUILD-DIR [WORK-DIR]]
#   BUILD-DIR  the CMake build directory (default: build), holding main/vantorel and
#              bench/make_scan_tree
#   WORK-DIR   where the photo folders live (photos-20000/, photos-10000/): built when missing, kept
#              afterwards. Default: a temporary folder, removed at exit.
#   RUNS       (environment) timed runs of each case, default 5
#   JUDGE      (environment) 0: show the times without judging them (a quick run on a shared
#              machine, such as CI's); default 1
#
# The cases:
#   20,000 photos of 1 to 60 MB onto a 256 GB card: goal, the whole run in under 1.5 s.
#   10,000 photos onto a BD-R (23866Mb): shown, with no goal of its own.
set -euo pipefail

BENCH_NAME=reports-to-file
source "$(dirname "$0")/common.sh"
build=${1:-build}
runs=${RUNS:-5}
judge=${JUDGE:-1}
require_count RUNS "$runs"
vantorel=$build/main/vantorel
maker=$build/bench/make_scan_tree
require_built "$vantorel" "$maker"

make_scratch
work=${2:-$scratch}
mkdir -p "$work"

missed=0
printf '%-34s %12s %12s %12s %14s %10s  %s\n' case "med (s)" "min (s)" "max (s)" "output (B)" reports \
    "lines"
run_case() {  # name, photo count, volume, goal in seconds (empty: none)
    local name=$1 count=$2 volume=$3 goal=$4 tree times=() start end out
    tree=$work/photos-$count
    if [ ! -d "$tree" ] || [ -z "$(ls -A "$tree")" ]; then
        "$maker" --photos "$tree" "$count" >/dev/null
    fi
    out=$scratch/out.txt
    for ((i = 0; i < runs; i++)); do
        start=$(date +%s%N)
        "$vantorel" -q "$tree" "$volume" >"$out" </dev/null
        end=$(date +%s%N)
        times+=($((end - start)))
    done
    local sorted med min max
    sorted=$(printf '%s\n' "${times[@]}" | sort -n)
    min=$(head -n 1 <<<"$sorted")
    max=$(tail -n 1 <<<"$sorted")
    med=$(sed -n "$(((runs + 1) / 2))p" <<<"$sorted")
    local verdict=""
    if [ "$judge" != 0 ] && [ -n "$goal" ] && [ "$(awk -v t="$med" -v g="$goal" 'BEGIN { print (t / 1e9 < g) }')" != 1 ]; then
        verdict="MISSED (goal ${goal} s)"
        missed=1
    fi
    printf '%-34s %12.3f %12.3f %12.3f %14s %10s  %s %s\n' "$name" "$(awk -v t="$med" 'BEGIN { print t / 1e9 }')" \
        "$(awk -v t="$min" 'BEGIN { print t / 1e9 }')" "$(awk -v t="$max" 'BEGIN { print t / 1e9 }')" \
        "$(stat -c %s "$out")" "$(grep -c 'Найдено частное решение' "$out")" "$(wc -l <"$out")" "$verdict"
}

run_case "20,000 photos @ 256Gb" 20000 256Gb 1.5
run_case "10,000 photos @ BD-R (23866Mb)" 10000 23866Mb ""
exit "$missed"
