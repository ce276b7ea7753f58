#!/usr/bin/env bash
# Times the program's search against the search of another revision (by default main): this
# revision's benchmark program, bench/SearchBench.cpp, is built once more against the other
# revision's search (from `git archive`, in a temporary folder: nothing of it remains, and the
# working tree is not touched), and the two programs are run in alternate whole runs, so that both
# see the same machine and differ only in the search.
# Usage: search-side-by-side.sh [REVISION [BUILD-DIR [FAMILY...]]]
#   REVISION   what to compare against (default: main)
#   BUILD-DIR  the CMake build directory holding bench/search_bench (default: build)
#   FAMILY     groups or parts of family names, as search_bench takes them (default: the families
#              the benchmark had before the wide, rounded and album-folder ones)
#   ROUNDS     (environment) alternate runs of each program, default 3
#
# Prints, per family, each program's median time over its seeds (the median over the rounds), and
# the median over the rounds of their ratio, this one's time over the other's. A family whose
# ratio is above 1.05 while this one takes 1 ms or more is marked SLOWER; below 1 ms timer and
# cache noise outweigh anything the search does. Exits with 1 when any family is marked.
set -euo pipefail

revision=${1:-main}
build=${2:-build}
shift $(($# < 2 ? $# : 2))
groups=("$@")
[ ${#groups[@]} -gt 0 ] ||
    groups=(tiny realistic random hard "CD tracks @" "CD tracks, cue" progression "p*a+1" huge)
rounds=${ROUNDS:-3}
BENCH_NAME=search-side-by-side BENCH_FAIL_CODE=2
source "$(dirname "$0")/common.sh"
require_count ROUNDS "$rounds"
here=$build/bench/search_bench
require_built "$here"

make_scratch
mkdir -p "$scratch/src"
git archive "$revision" | tar -x -C "$scratch/src"
here_source=$(dirname "$0")
cp "$here_source/SearchBench.cpp" "$here_source/BenchSupport.h" "$scratch/src/bench/"
echo "building search_bench against the search of $revision ..."
cmake -S "$scratch/src" -B "$scratch/build" -DVANTOREL_TESTS=OFF >/dev/null
cmake --build "$scratch/build" -j 2 --target search_bench >/dev/null
there=$scratch/build/bench/search_bench

# One whole run: "family<TAB>seconds" per line, the family as its table names it (group, name, n).
times_of() {
    "$1" --fast-only "${groups[@]}" |
        awk -F'|' 'NF > 4 && $1 !~ /^group/ {
            key = $1; gsub(/  +/, " ", key); sub(/ $/, "", key)
            split($2, f, " "); v = f[1]; u = f[2]
            s = (u == "us") ? v / 1e6 : (u == "ms") ? v / 1e3 : v
            printf "%s\t%.9f\n", key, s }'
}
for ((round = 1; round <= rounds; round++)); do
    echo "round $round of $rounds ..."
    times_of "$there" >"$scratch/there.$round" || true
    times_of "$here" >"$scratch/here.$round" || true
done

cat "$scratch"/there.* "$scratch"/here.* | cut -f1 | sort -u >"$scratch/families"
printf '%-58s %12s %12s %8s\n' "family" "$revision" "this" "ratio"
slower=0
while IFS= read -r family; do
    there_times=() here_times=() ratios=()
    for ((round = 1; round <= rounds; round++)); do
        a=$(awk -F'\t' -v f="$family" '$1 == f { print $2 }' "$scratch/there.$round")
        b=$(awk -F'\t' -v f="$family" '$1 == f { print $2 }' "$scratch/here.$round")
        [ -n "$a" ] && [ -n "$b" ] || continue
        there_times+=("$a")
        here_times+=("$b")
        ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.6f", b / a }')")
    done
    [ ${#ratios[@]} -gt 0 ] || continue
    median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
    a=$(median "${there_times[@]}")
    b=$(median "${here_times[@]}")
    r=$(median "${ratios[@]}")
    mark=""
    if awk -v r="$r" -v b="$b" 'BEGIN { exit !(r > 1.05 && b >= 0.001) }'; then
        mark="SLOWER"
        slower=1
    fi
    printf '%-58s %12s %12s %8.3f %s\n' "$family" \
        "$(awk -v s="$a" 'BEGIN { printf (s < 1e-3 ? "%.1f us" : s < 1 ? "%.2f ms" : "%.2f s"), (s < 1e-3 ? s * 1e6 : s < 1 ? s * 1e3 : s) }')" \
        "$(awk -v s="$b" 'BEGIN { printf (s < 1e-3 ? "%.1f us" : s < 1 ? "%.2f ms" : "%.2f s"), (s < 1e-3 ? s * 1e6 : s < 1 ? s * 1e3 : s) }')" \
        "$r" "$mark"
done <"$scratch/families"
exit "$slower"
