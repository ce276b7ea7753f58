#!/usr/bin/env bash
# Tests the bash completion: sources it into this shell, then for each command line of the table
# below calls the completion function as bash would and compares what it offers, in a folder of
# known files and folders. Usage: test-completion.sh COMPLETION-SCRIPT
set -uo pipefail

script=$(realpath "${1:?usage: test-completion.sh COMPLETION-SCRIPT}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir Films Music "Old photos" -- -incoming
touch notes.txt "my list.txt" Films/a.mkv

# shellcheck source=/dev/null
source "$script"
if [[ $(complete -p vantorel 2>/dev/null) != "complete -F _vantorel vantorel" ]]; then
    echo "FAIL: sourcing $script does not register _vantorel for vantorel"
    exit 1
fi

failures=0
passed=0
# check LINE EXPECTED...: LINE is the command line up to the cursor, its words split as bash splits
# them by default ("=" is a word of its own); EXPECTED are the offers, in any order.
check() {
    local line=$1
    shift
    local words=()
    read -r -a words <<<"${line//=/ = }"
    [[ $line == *" " ]] && words+=("")
    COMP_WORDS=("${words[@]}")
    COMP_CWORD=$((${#words[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    _vantorel vantorel "${words[COMP_CWORD]}" "${words[COMP_CWORD - 1]}"
    local got expected
    got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort)
    expected=$(printf '%s\n' "$@" | LC_ALL=C sort)
    if [[ $got == "$expected" ]]; then
        passed=$((passed + 1))
    else
        failures=$((failures + 1))
        printf 'FAIL: [%s]\n  expected: %s\n  got:      %s\n' "$line" "${expected//$'\n'/|}" \
            "${got//$'\n'/|}"
    fi
}

all_options=(-o --output= -0 --null -g --graft-points -i --iso --no-iso -s --span -b --brief -x
    --exclude-from= --catalog= --json --lang= -q --quiet -h --help -V --version --)
directories=(Films Music "Old photos" -incoming)
everything=(Films Music "Old photos" -incoming notes.txt "my list.txt")

# Options before the first directory.
check "vantorel -" "${all_options[@]}"
check "vantorel --" --output= --null --graft-points --iso --no-iso --span --brief --exclude-from= \
    --catalog= --json --lang= --quiet --help --version --
check "vantorel --gr" --graft-points
check "vantorel --o" --output=
check "vantorel -q --s" --span
# Directories for the arguments, whatever comes before them.
check "vantorel " "${directories[@]}"
check "vantorel M" Music
check "vantorel -qi " "${directories[@]}"
check "vantorel -q Films " "${directories[@]}"
check "vantorel Films O" "Old photos"
# Options after a directory too, as the program takes them; after "--" a hyphen starts a
# directory's name.
check "vantorel Films -" "${all_options[@]}"
check "vantorel Films 700Mb --q" --quiet
check "vantorel -- -" -incoming
check "vantorel Films -- -" -incoming
check "vantorel -q -- " "${directories[@]}"
# A file for the list, in every form the option takes.
check "vantorel -o " "${everything[@]}"
check "vantorel -o n" notes.txt
check "vantorel --output " "${everything[@]}"
check "vantorel --out m" "my list.txt"
check "vantorel --output=" "${everything[@]}"
check "vantorel --output=n" notes.txt
check "vantorel -qo " "${everything[@]}"
check "vantorel -q0o m" "my list.txt"
check "vantorel -o Fi" Films
# Directories again once the list file is named.
check "vantorel -o notes.txt " "${directories[@]}"
check "vantorel -o notes.txt n"
check "vantorel --output=notes.txt " "${directories[@]}"
check "vantorel --output notes.txt -q " "${directories[@]}"
check "vantorel -onotes.txt " "${directories[@]}"
check "vantorel -qonotes.txt " "${directories[@]}"
check "vantorel -oo " "${directories[@]}"

# Without "=" among the word breaks, "--output=FILE" is one word and keeps its start.
check_whole() {
    local line=$1
    shift
    read -r -a COMP_WORDS <<<"$line"
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _vantorel
    local got expected
    got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort)
    expected=$(printf '%s\n' "$@" | LC_ALL=C sort)
    if [[ $got == "$expected" ]]; then
        passed=$((passed + 1))
    else
        failures=$((failures + 1))
        printf 'FAIL: [%s] as one word\n  expected: %s\n  got:      %s\n' "$line" \
            "${expected//$'\n'/|}" "${got//$'\n'/|}"
    fi
}
# The lists of earlier media and the catalog are files too.
check "vantorel -x " "${everything[@]}"
check "vantorel -qx n" notes.txt
check "vantorel --exclude-from=n" notes.txt
check "vantorel --catalog " "${everything[@]}"
check "vantorel --cat m" "my list.txt"
check "vantorel -x notes.txt " "${directories[@]}"
# Media by name for the volume, for a word that begins one.
check "vantorel Films bd" bd25 bd50 bd100 bd128
check "vantorel Films dvd+" dvd+r dvd+r-dl
check "vantorel Films c" cd74 cd80

# The languages for --lang.
check "vantorel --lang=e" en
check "vantorel --lang " ru en
check "vantorel --lang=" ru en
check_whole "vantorel --lang=e" --lang=en
check_whole "vantorel --lang=" --lang=ru --lang=en

check_whole "vantorel --output=n" --output=notes.txt
check_whole "vantorel --out=m" "--out=my list.txt"

echo "$passed passed, $failures failed"
((failures == 0))
