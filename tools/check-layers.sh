#!/usr/bin/env bash
# Holds the program's folders to their floors: a file of main/ may include files of its own folder
# and of the folders below its own, never of one above or beside it. The floors, from the top:
#   app         the entry points, the command line, the order of a run
#   console     what people read on the screen: reports, the progress line, texts and sizes
#   lists       what other programs read: list files, catalogs, JSON; and lists read back
#   collection  the items read from the directories, how they are sized, the media they are for
#   search      the search for one medium and the planning of several (only the base library)
#   language    the program's texts in the language asked for
# search and language stand on the floor of the support library alone. Exits 1, naming every
# include that breaks this; tools/check-layers.sh [SOURCE-DIRECTORY].
set -uo pipefail
root=$(realpath "${1:-$(dirname "$0")/..}")
cd "$root/main" || exit 1
declare -A below=(
    [app]="console lists collection search language"
    [console]="lists collection search language"
    [lists]="collection search language"
    [collection]="search language"
    [search]=""
    [language]=""
)
failures=0
for folder in "${!below[@]}"; do
    [[ -d $folder ]] || { echo "FAIL: main/$folder is missing"; failures=$((failures + 1)); continue; }
    while IFS=: read -r file line include; do
        target=${include#*\"}
        target=${target%%\"*}
        [[ $target == */* ]] || continue  # a file of its own folder, or a standard header
        other=${target%%/*}
        case " $other " in
            " $folder " | *" Base "* ) continue ;;
        esac
        if [[ -n ${below[$other]+set} ]]; then
            [[ " ${below[$folder]} " == *" $other "* ]] && continue
            echo "FAIL: main/$file:$line includes $target: $folder may not look at $other"
            failures=$((failures + 1))
        elif [[ $folder == search || $folder == language ]]; then
            # The support library's own floor: only its base, no console, platform or file system.
            echo "FAIL: main/$file:$line includes $target: $folder stands on the base library alone"
            failures=$((failures + 1))
        fi
    done < <(grep -n '^#include "' "$folder"/*.h "$folder"/*.cpp 2>/dev/null)
done
# No pair of headers includes each other, wherever they are.
while IFS= read -r header; do
    name=${header#./}
    while IFS= read -r included; do
        [[ -f $included ]] || continue
        if grep -q "^#include \"${name}\"" "$included" 2>/dev/null ||
            grep -q "^#include \"$(basename "$name")\"" "$included" 2>/dev/null &&
            [[ $(dirname "$included") == $(dirname "$name") ]]; then
            echo "FAIL: $name and $included include each other"
            failures=$((failures + 1))
        fi
    done < <(grep -o '^#include "[^"]*\.h"' "$name" | sed 's/#include "//; s/"$//' |
        while read -r inc; do [[ $inc == */* ]] && echo "$inc" || echo "$(dirname "$name")/$inc"; done)
done < <(find . -name '*.h')
echo "$failures includes out of place"
((failures == 0))
