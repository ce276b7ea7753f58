#!/usr/bin/env bash
# Checks an installed tree: exactly the expected files below PREFIX, the program stripped and
# running, the man page compressed and of the same version, the documents and the completion
# identical to the sources.
#
# Usage: check-install.sh SOURCE-DIR PREFIX-DIR [VERSION]
#   PREFIX-DIR is where the installation's prefix landed (DESTDIR followed by the prefix).
#   VERSION, when given, is the version that the program and the man page must carry.
# Or:    check-install.sh --install BUILD-DIR SOURCE-DIR [VERSION]
#   installs the build with `cmake --install --strip` into a temporary DESTDIR, prefix /usr, and
#   checks that.
set -euo pipefail

if [[ ${1:-} == --install ]]; then
    build=${2:?usage: check-install.sh --install BUILD-DIR SOURCE-DIR [VERSION]}
    stage=$(mktemp -d)
    trap 'rm -rf "$stage"' EXIT
    DESTDIR=$stage cmake --install "$build" --prefix /usr --strip >/dev/null
    bash "$0" "${3:?}" "$stage/usr" ${4:+"$4"}
    exit
fi

source_dir=${1:?usage: check-install.sh SOURCE-DIR PREFIX-DIR [VERSION]}
prefix=${2:?usage: check-install.sh SOURCE-DIR PREFIX-DIR [VERSION]}
version=${3:-}
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

documents=(README.md LICENSE)
[[ -f $source_dir/ARCHITECTURE.md ]] && documents+=(ARCHITECTURE.md)
expected=(bin/vantorel share/man/man1/vantorel.1.gz share/bash-completion/completions/vantorel)
for document in "${documents[@]}"; do
    expected+=("share/doc/vantorel/$document")
done

# Exactly these files, nothing more.
found=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
wanted=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
if [[ $found != "$wanted" ]]; then
    fail "the installed files differ from the expected ones:"
    diff <(echo "$wanted") <(echo "$found") | sed 's/^/    /' || true
fi

program=$prefix/bin/vantorel
if [[ -f $program ]]; then
    [[ -x $program ]] || fail "bin/vantorel is not executable"
    # Stripped: no symbol table and no debugging sections.
    if readelf -S --wide "$program" | grep -Eq '\.symtab|\.debug_'; then
        fail "bin/vantorel is not stripped"
    fi
    shown=$("$program" --version) || fail "bin/vantorel --version failed"
    [[ $shown == "vantorel "* ]] || fail "bin/vantorel --version printed '$shown'"
    if [[ -n $version && $shown != "vantorel $version" ]]; then
        fail "bin/vantorel --version printed '$shown', not 'vantorel $version'"
    fi
fi

page=$prefix/share/man/man1/vantorel.1.gz
if [[ -f $page ]]; then
    if ! gzip -t "$page"; then
        fail "the man page is not a valid gzip file"
    else
        header=$(gzip -dc "$page" | grep -m1 '^\.TH ' || true)
        [[ $header == '.TH VANTOREL 1 '* ]] || fail "the man page has no .TH line: '$header'"
        # The page carries the version the program reports.
        if [[ -n ${shown:-} && $header != *"\"${shown}\""* ]]; then
            fail "the man page's header '$header' does not name '$shown'"
        fi
    fi
    [[ $(stat -c %a "$page") == 644 ]] || fail "the man page's mode is $(stat -c %a "$page")"
fi

for document in "${documents[@]}"; do
    installed=$prefix/share/doc/vantorel/$document
    [[ -f $installed ]] && ! cmp -s "$installed" "$source_dir/$document" &&
        fail "share/doc/vantorel/$document differs from $document"
done
completion=$prefix/share/bash-completion/completions/vantorel
[[ -f $completion ]] && ! cmp -s "$completion" "$source_dir/packaging/vantorel.bash-completion" &&
    fail "the installed completion differs from packaging/vantorel.bash-completion"

if ((failures)); then
    echo "$failures failed"
    exit 1
fi
echo "the installation below $prefix holds what it should: ${expected[*]}"
