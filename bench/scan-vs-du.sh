#!/usr/bin/env bash
# Times how fast vantorel reads trees of three shapes against `du -s --apparent-size`, which walks
# the same tree and adds up the same sizes, so it is the bar a directory reader has to meet; and how
# much memory each holds at its peak, per entry of the tree.
# Usage: scan-vs-du.sh [BUILD-DIR [WORK-DIR]]
#   BUILD-DIR  the CMake build directory (default: build), holding main/vantorel and, in bench/,
#              make_scan_tree and run_measured
#   WORK-DIR   where the trees live (tree/, flat/, chain/): each is built there with make_scan_tree
#              when missing or empty, and kept afterwards. Default: a temporary folder, removed at
#              exit.
#   RUNS       (environment) timed runs of each tool on each tree, default 5
#   SHAPES     (environment) the trees to time, any of "tree flat chain" (the default, all three)
#
# The trees:
#   tree   200,000 sparse files in 20 top-level folders with nested subfolders of varied depth;
#          goal: vantorel takes at most 80% of du's time.
#   flat   1,000,000 empty files named file-0000000 and on (a dozen characters) in one folder, all
#          of them items; goal: at most twice du's time, and a peak of at most 250 bytes per entry.
#          Empty files keep the output short: none ever improves a combination.
#   chain  40,000 folders, one inside the other, with one file at the bottom; goal: at most three
#          times du's time.
set -euo pipefail

BENCH_NAME=scan-vs-du
source "$(dirname "$0")/common.sh"
build=${1:-build}
runs=${RUNS:-5}
shapes=${SHAPES:-tree flat chain}
require_count RUNS "$runs"
vantorel=$build/main/vantorel
maker=$build/bench/make_scan_tree
measured=$build/bench/run_measured
require_built "$vantorel" "$measured"
command -v du >/dev/null || fail "du not found"

make_scratch
work=${2:-$scratch}
mkdir -p "$work"

# Milliseconds with one decimal from nanoseconds.
ms() { awk -v ns="$1" 'BEGIN { printf "%.1f", ns / 1e6 }'; }

# The median of the numbers given, the mean of the middle two for an even count.
median() {
    printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 }
        END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.0f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

largest() { printf '%s\n' "$@" | sort -n | tail -n 1; }

list_ms() {
    local ns shown=()
    for ns in "$@"; do shown+=("$(ms "$ns")"); done
    echo "${shown[*]}"
}

# "X MiB, Y B per entry" from a peak in KiB.
peak_text() {
    awk -v kib="$1" -v n="$2" 'BEGIN { printf "%.1f MiB, %.0f B per entry", kib / 1024, kib * 1024 / n }'
}

# Runs one command through run_measured; sets ns, kib and code.
measure() {
    local line
    line=$("$measured" "$@") || fail "run_measured could not run $1"
    read -r ns kib code <<<"$line"
}

# Total calls and the busiest calls from a `strace -c` summary, each divided by the entry count.
per_entry() {
    awk -v n="$2" '
        /^-+ / { rules++; next }
        rules == 1 && NF >= 5 { calls[$NF] = $4 }
        $NF == "total" { total = $4 }
        END {
            printf "total %d calls, %.2f per entry;", total, total / n
            k = 0
            while (k < 4) {
                best = ""
                for (c in calls) if (best == "" || calls[c] + 0 > calls[best] + 0) best = c
                if (best == "") break
                printf " %s %.2f", best, calls[best] / n
                delete calls[best]
                k++
            }
            print ""
        }' "$1"
}

# Syscalls per entry, from one traced run of each tool; the tracing slows the runs, so they are not
# timed. A failing trace (ptrace not allowed, for one) is reported and skipped: it says nothing
# about either tool.
trace_calls() {
    local tree=$1 entries=$2 name summary
    if ! command -v strace >/dev/null; then
        echo "syscalls per entry: skipped, strace not found"
        return
    fi
    echo "syscalls per entry ($entries entries = files + directories; strace -f -c, one run each):"
    for name in vantorel du; do
        summary=$scratch/$name.strace
        if [ "$name" = vantorel ]; then
            set -- "$vantorel" "$tree" 1000Tb
        else
            set -- du -s --apparent-size "$tree"
        fi
        if strace -f -c -o "$summary" "$@" </dev/null >/dev/null 2>"$scratch/$name.err"; then
            printf '  %-9s %s\n' "$name:" "$(per_entry "$summary" "$entries")"
        else
            echo "  $name: the traced run failed, skipped: $(head -n 3 "$scratch/$name.err")"
        fi
    done
}

# time_shape NAME GOAL-RATIO GOAL-BYTES-PER-ENTRY (0: none) MAKER-ARGUMENTS...
time_shape() {
    local name=$1 goal=$2 goal_bytes=$3
    shift 3
    local tree=$work/$name
    echo
    if [ ! -d "$tree" ] || [ -z "$(ls -A "$tree")" ]; then
        [ -x "$maker" ] || fail "$maker not found: build the make_scan_tree target first"
        local start
        start=$(date +%s%N)
        "$maker" "$@" "$tree" >/dev/null || fail "make_scan_tree failed"
        echo "== $name: built in $(ms $(($(date +%s%N) - start))) ms"
    fi
    # Counted, not taken from make_scan_tree, so that a tree kept from an earlier run is measured
    # too.
    local files dirs entries
    read -r files dirs < <(find "$tree" -mindepth 1 -printf '%y\n' |
        awk '$1 == "d" { d++ } $1 != "d" { f++ } END { print f + 0, d + 0 }')
    entries=$((files + dirs))
    ((entries > 0)) || fail "the tree $tree is empty"
    echo "== $name: $tree: $files files, $dirs directories below it"

    # Each tool once, untimed: fills the caches and shows that both work before anything is timed.
    local log=$scratch/vantorel.out rc=0
    "$vantorel" "$tree" 1000Tb </dev/null >"$log" 2>&1 || rc=$?
    if ((rc != 0)); then
        cat "$log" >&2
        fail "vantorel exited with code $rc on $name"
    fi
    local du_out
    du_out=$(du -s --apparent-size "$tree") || fail "du failed on $tree"
    [[ $du_out =~ ^[0-9]+[[:space:]] ]] || fail "du printed something unexpected: $du_out"

    # Alternating runs, so that a change of machine load during the benchmark hits both alike.
    local vantorel_ns=() du_ns=() vantorel_kib=() du_kib=() i
    for ((i = 1; i <= runs; i++)); do
        measure "$vantorel" "$tree" 1000Tb
        ((code == 0)) || fail "vantorel exited with code $code on run $i of $name"
        vantorel_ns+=("$ns")
        vantorel_kib+=("$kib")
        measure du -s --apparent-size "$tree"
        ((code == 0)) || fail "du failed on run $i of $name"
        du_ns+=("$ns")
        du_kib+=("$kib")
    done

    local vantorel_median du_median ratio vantorel_peak du_peak verdict per_entry
    vantorel_median=$(median "${vantorel_ns[@]}")
    du_median=$(median "${du_ns[@]}")
    vantorel_peak=$(largest "${vantorel_kib[@]}")
    du_peak=$(largest "${du_kib[@]}")
    ratio=$(awk -v a="$vantorel_median" -v b="$du_median" 'BEGIN { printf "%.2f", a / b }')
    echo "vantorel runs (ms): $(list_ms "${vantorel_ns[@]}")"
    echo "du runs (ms):       $(list_ms "${du_ns[@]}")"
    echo "vantorel median:    $(ms "$vantorel_median") ms, peak $(peak_text "$vantorel_peak" "$entries")"
    echo "du median:          $(ms "$du_median") ms, peak $(peak_text "$du_peak" "$entries")"
    echo "ratio vantorel/du:  $ratio"
    if awk -v r="$ratio" -v g="$goal" 'BEGIN { exit !(r <= g) }'; then
        verdict="met"
    else
        verdict="NOT met"
    fi
    echo "goal:               time ratio $goal or lower: $verdict"
    if ((goal_bytes > 0)); then
        per_entry=$(awk -v kib="$vantorel_peak" -v n="$entries" 'BEGIN { printf "%.0f", kib * 1024 / n }')
        if ((per_entry <= goal_bytes)); then
            verdict="met"
        else
            verdict="NOT met"
        fi
        echo "goal:               peak $goal_bytes B per entry or lower: $verdict"
    fi
    if [ "$name" = tree ]; then
        trace_calls "$tree" "$entries"
    fi
}

for shape in $shapes; do
    case $shape in
    tree) time_shape tree 0.80 0 ;;
    flat) time_shape flat 2.00 250 --flat ;;
    chain) time_shape chain 3.00 0 --chain ;;
    *) fail "unknown shape '$shape': give tree, flat or chain" ;;
    esac
done
