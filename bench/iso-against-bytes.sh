#!/usr/bin/env bash
# Times whole runs of the same collections with --iso and without it, side by side: with --iso the
# items count what they take on a mastered disc, and the search counts in whole allocation units,
# so that it should cost no more than the same search over byte counts. What is timed is the whole
# run, reading included, with its output going to a file.
# Usage: iso-against-bytes.sh [BUILD-DIR [WORK-DIR]]
#   BUILD-DIR  the CMake build directory (default: build), holding main/vantorel and
#              bench/make_scan_tree
#   WORK-DIR   where the collections live (albums-150/, albums-600/, films-40/, photos-2000/): built when
#              missing, kept afterwards. Default: a temporary folder, removed at exit.
#   RUNS       (environment) timed runs of each case both ways, alternating, default 5
#
# The cases, each run with and without --iso: 150 and 600 album folders (8 to 16 FLAC tracks, a cue
# sheet, a log, a cover; names of different lengths) onto a BD-R and a dual-layer BD-R, 40 films of
# 0.7 to 4.5 GB onto a BD-R, 2,000 photos of 1 to 60 MB onto a DVD. Goal: the median with --iso at most 1.2 times the
# median without it. The script exits with 1 when a case misses it.
set -euo pipefail

BENCH_NAME=iso-against-bytes BENCH_FAIL_CODE=2
source "$(dirname "$0")/common.sh"
build=${1:-build}
runs=${RUNS:-5}
require_count RUNS "$runs"
vantorel=$build/main/vantorel
maker=$build/bench/make_scan_tree
require_built "$vantorel" "$maker"

make_scratch
work=${2:-$scratch}
mkdir -p "$work"

seconds() { awk -v t="$1" 'BEGIN { printf "%.3f", t / 1e9 }'; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# The last remainder a run's output shows, in bytes.
last_remainder() {
    grep 'Осталось не использованно' "$1" | tail -n 1 | sed -E 's/.*\(([0-9]+) B\).*/\1/; s/.*: ([0-9]+) B$/\1/'
}

missed=0
printf '%-40s %10s %10s %7s %9s %9s %14s %14s\n' case "bytes (s)" "iso (s)" ratio reports "reports" \
    "left (bytes)" "left (iso)"
run_case() {  # name, shape, count, volume
    local name=$1 shape=$2 count=$3 volume=$4 tree plain=() iso=() start end
    tree=$work/${shape#--}-$count
    if [ ! -d "$tree" ] || [ -z "$(ls -A "$tree")" ]; then
        "$maker" "$shape" "$tree" "$count" >/dev/null
    fi
    for ((i = 0; i < runs; i++)); do
        start=$(date +%s%N)
        "$vantorel" -q "$tree" "$volume" >"$scratch/plain.txt" </dev/null
        end=$(date +%s%N)
        plain+=($((end - start)))
        start=$(date +%s%N)
        "$vantorel" -q --iso "$tree" "$volume" >"$scratch/iso.txt" </dev/null
        end=$(date +%s%N)
        iso+=($((end - start)))
    done
    local a b ratio verdict=""
    a=$(median "${plain[@]}")
    b=$(median "${iso[@]}")
    ratio=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", b / a }')
    if awk -v r="$ratio" 'BEGIN { exit !(r > 1.2) }'; then
        verdict="MISSED (goal 1.2)"
        missed=1
    fi
    printf '%-40s %10s %10s %7s %9s %9s %14s %14s %s\n' "$name" "$(seconds "$a")" "$(seconds "$b")" \
        "$ratio" "$(grep -c 'Найдено частное решение' "$scratch/plain.txt")" \
        "$(grep -c 'Найдено частное решение' "$scratch/iso.txt")" \
        "$(last_remainder "$scratch/plain.txt")" "$(last_remainder "$scratch/iso.txt")" "$verdict"
}

run_case "150 albums @ BD-R" --albums 150 25025314816
run_case "150 albums @ BD-R DL" --albums 150 50050629632
run_case "600 albums @ BD-R" --albums 600 25025314816
run_case "600 albums @ BD-R DL" --albums 600 50050629632
run_case "40 films @ BD-R" --films 40 25025314816
run_case "2,000 photos @ DVD" --photos 2000 4700372992
exit "$missed"
