#!/usr/bin/env bash
# The reparse-point tests of the Windows test program, run under Wine on a tree made here: Wine
# can make neither junctions nor symbolic links, but shows the symbolic links of the Linux file
# system as directories that are reparse points, so links made with ln exercise the program as
# junctions and links would on Windows. The tree is named to the tests in VANTOREL_REPARSE_TREE.
#   tests/Win32/reparse-points.sh <vantorel_tests.exe> <source directory> <Wine state directory>
set -euo pipefail
exe=$(readlink -f "$1")
source_dir=$(readlink -f "$2")
state=$3
mkdir -p "$state"
state=$(readlink -f "$state")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

root=$work/root
mkdir -p "$root/far" "$root/loop"
truncate -s 1048576 "$root/far/heavy"
truncate -s 1000 "$root/loop/data"
ln -s . "$root/loop/self"
ln -s .. "$root/loop/up"
ln -s ../far "$root/loop/far"
ln -s far "$root/top"

# Wine maps the Linux root to drive Z:.
windows_root="Z:${root//\//\\}"
log=$work/tests.log
status=0
VANTOREL_REPARSE_TREE=$windows_root "$source_dir/tools/wine-run" "$state" "$exe" \
    --gtest_filter='ReparsePointsWin32.*' </dev/null >"$log" 2>&1 || status=$?
cat "$log"
if [ "$status" -ne 0 ]; then
    exit "$status"
fi
# Each test but the one Wine cannot run must have run.
ran=$(grep -c '^\[       OK \] ReparsePointsWin32\.' "$log" || true)
if [ "$ran" -lt 3 ]; then
    echo "reparse-points: only $ran of the tests ran"
    exit 1
fi
