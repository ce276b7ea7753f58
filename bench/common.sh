# What the benchmark scripts share, sourced after `set -euo pipefail`: failing with the script's
# name, a count given in the environment, the built tools a script needs, and a scratch folder
# removed at exit. Set BENCH_NAME (the script's name in its messages) first, and BENCH_FAIL_CODE
# when a failure to run should exit with another code than 1 (2 where 1 means a missed goal).

fail() {
    echo "$BENCH_NAME: $*" >&2
    exit "${BENCH_FAIL_CODE:-1}"
}

# require_count NAME VALUE: VALUE (of the environment variable NAME) is a positive whole number.
require_count() {
    [[ $2 =~ ^[1-9][0-9]*$ ]] || fail "$1 must be a positive whole number, not '$2'"
}

# require_built TOOL...: each is an executable of the build.
require_built() {
    local tool
    for tool; do
        [ -x "$tool" ] || fail "$tool not found: build the project first (make build)"
    done
}

# make_scratch: a fresh folder in $scratch, removed when the script exits.
make_scratch() {
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/$BENCH_NAME.XXXXXX")
    trap 'rm -rf "$scratch"' EXIT
}
