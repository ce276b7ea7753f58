#!/usr/bin/env bash
# Tests the man page: groff renders it without a single warning on its PostScript, UTF-8 and ASCII
# devices, man renders it as lintian does without warnings, lexgrog finds its NAME section, and it
# describes every option that the program's --help lists and the bash completion offers.
# Usage: test-man-page.sh PAGE PROGRAM COMPLETION-SCRIPT
# Exits 77 (skipped) when groff or man-db is not installed.
set -uo pipefail

page=${1:?usage: test-man-page.sh PAGE PROGRAM COMPLETION-SCRIPT}
program=${2:?}
completion=${3:?}
for tool in groff man lexgrog; do
    if ! command -v $tool >/dev/null; then
        echo "skipped: $tool is not installed (apt-get install groff-base man-db)"
        exit 77
    fi
done

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Every warning groff knows of, as an error; PostScript is groff's default device.
for device in ps utf8 ascii; do
    messages=$(groff -man -t -ww -z -T$device "$page" 2>&1) || fail "groff -T$device failed"
    [[ -z $messages ]] || fail "groff -T$device warns:"$'\n'"$messages"
done
# As lintian renders a page, in a UTF-8 locale and then in the C locale.
for locale in C.UTF-8 C; do
    messages=$(LC_ALL=$locale MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
        "$page" 2>&1 >/dev/null) || fail "man -l failed in the $locale locale"
    [[ -z $messages ]] || fail "man -l warns in the $locale locale:"$'\n'"$messages"
done
name=$(lexgrog "$page") || fail "lexgrog finds no NAME section"
[[ $name == *': "vantorel - '* ]] || fail "lexgrog reads the NAME section as: $name"

# The Russian texts show as such in a UTF-8 locale, transliterated where there is no Cyrillic.
# Overstriking (a character, a backspace, the character again) removed.
plain() { LC_ALL=C.UTF-8 sed 's/.\x08//g'; }
text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$page" 2>/dev/null | plain)
[[ $text == *"Поиск закончен. Последнее решение оптимальное."* ]] ||
    fail "the rendered page lacks the closing line of the search"
ascii=$(groff -man -t -Tascii "$page" 2>/dev/null | plain)
[[ $ascii == *"Poisk zakonchen. Poslednee reshenie optimal'noe."* ]] ||
    fail "the ASCII rendering lacks the transliterated closing line of the search"

# Every option that --help lists, in both its forms, is described and completed.
help=$("$program" --help) || fail "$program --help failed"
read -r -a options <<<"$(grep -Eo '^ +-[[:alnum:]], --[a-z-]+' <<<"$help" | tr ',\n' '  ')"
((${#options[@]})) || fail "no options found in the output of --help"
offered=$(bash -c 'source "$1"; COMP_WORDS=(vantorel -); COMP_CWORD=1; _vantorel
    printf " %s" "${COMPREPLY[@]}"' _ "$completion")" "
for option in "${options[@]}"; do
    escaped=${option//-/\\-}
    grep -Fq -- "$escaped" "$page" || fail "the man page does not mention $option"
    [[ $offered == *" $option "* || $offered == *" $option= "* ]] ||
        fail "the completion does not offer $option (it offers:$offered)"
done

if ((failures)); then
    echo "$failures failed"
    exit 1
fi
echo "the man page renders without warnings and describes: ${options[*]}"
