#!/usr/bin/env bash
# Holds ARCHITECTURE.md to the tree: every path it names in backticks exists, and every identifier
# it names in backticks is declared or used in the sources. Exits 1, naming each one that is not.
#   tools/check-architecture.sh [SOURCE-DIRECTORY]
set -uo pipefail
root=$(realpath "${1:-$(dirname "$0")/..}")
document=$root/ARCHITECTURE.md
[[ -f $document ]] || { echo "FAIL: $document is missing"; exit 1; }
cd "$root" || exit 1
failures=0
checked=0
sources=(main libs reference tests bench tools cmake packaging .ci CMakeLists.txt Makefile)
while IFS= read -r token; do
    case $token in
        *' '* | -* | *'…'* | *'*'* | *'%'* | *'='* | '' ) continue ;;  # commands, options, patterns
    esac
    if [[ $token == */* || $token =~ \.(cpp|h|md|sh|cmake|in|txt)$ ]]; then
        # A path from the top, or below one of the folders the text speaks of, or a file's name.
        checked=$((checked + 1))
        path=${token%/}
        found=0
        for base in . libs main tests; do
            [[ -e $base/$path ]] && found=1
        done
        if ((!found)) && [[ -n $(find "${sources[@]}" -path "*/$path" -print -quit 2>/dev/null) ]]; then
            found=1
        fi
        ((found)) || { echo "FAIL: ARCHITECTURE.md names $token, which does not exist"; failures=$((failures + 1)); }
    elif [[ $token =~ ^[A-Za-z_][A-Za-z0-9_:]*(\(\))?$ ]]; then
        name=${token%()}
        name=${name##*::}
        checked=$((checked + 1))
        grep -rqw --include='*.h' --include='*.cpp' --include='*.txt' --include='*.cmake' -- "$name" "${sources[@]}" 2>/dev/null ||
            { echo "FAIL: ARCHITECTURE.md names $token, which the sources do not"; failures=$((failures + 1)); }
    fi
done < <(grep -o '`[^`]*`' "$document" | tr -d '`' | sort -u)
echo "$checked names checked, $failures missing"
((checked > 0 && failures == 0))
