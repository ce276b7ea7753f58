#!/usr/bin/env bash
# Checks the Debian package that `make deb` built, then installs it on this machine, runs what it
# installed, and removes it again (whatever happens in between). Needs root, dpkg and man-db.
# Usage: check-deb.sh PACKAGE.deb SOURCE-DIR
set -euo pipefail

deb=${1:?usage: check-deb.sh PACKAGE.deb SOURCE-DIR}
source_dir=${2:?usage: check-deb.sh PACKAGE.deb SOURCE-DIR}
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

field() { dpkg-deb --field "$deb" "$1"; }
version=$(field Version)
architecture=$(dpkg --print-architecture)
[[ $(basename "$deb") == "vantorel_${version}_${architecture}.deb" ]] ||
    fail "the package is named $(basename "$deb"), not vantorel_${version}_${architecture}.deb"
[[ $(field Package) == vantorel ]] || fail "Package: $(field Package)"
[[ $(field Architecture) == "$architecture" ]] || fail "Architecture: $(field Architecture)"
[[ $(field Section) == utils ]] || fail "Section: $(field Section)"
[[ $(field Priority) == optional ]] || fail "Priority: $(field Priority)"
[[ $(field Maintainer) == *"<"*@*">" ]] || fail "Maintainer: $(field Maintainer)"
for library in libc6 libstdc++6; do
    [[ $(field Depends) == *"$library ("* ]] ||
        fail "Depends does not name $library: $(field Depends)"
done
description=$(field Description)
[[ $(head -n1 <<<"$description") == "fill a CD, DVD or Blu-ray disc as fully as possible" ]] ||
    fail "the description's synopsis is: $(head -n1 <<<"$description")"
if awk 'length > 80 { found = 1 } END { exit !found }' <<<"$description"; then
    fail "the description has lines longer than 80 characters"
fi

# Exactly these files, owned by root.
documents=(README.md copyright changelog.gz)
[[ -f $source_dir/ARCHITECTURE.md ]] && documents+=(ARCHITECTURE.md)
expected=(./usr/bin/vantorel ./usr/share/man/man1/vantorel.1.gz
    ./usr/share/bash-completion/completions/vantorel)
for document in "${documents[@]}"; do
    expected+=("./usr/share/doc/vantorel/$document")
done
listing=$(dpkg-deb --contents "$deb")
found=$(awk '$1 !~ /^d/ { print $6 }' <<<"$listing" | LC_ALL=C sort)
wanted=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
if [[ $found != "$wanted" ]]; then
    fail "the package's files differ from the expected ones:"
    diff <(echo "$wanted") <(echo "$found") | sed 's/^/    /' || true
fi
awk '$2 != "root/root" { bad = 1 } END { exit !bad }' <<<"$listing" &&
    fail "files in the package not owned by root:"$'\n'"$listing"

# The licence is the copyright file.
extracted=$(mktemp -d)
trap 'rm -rf "$extracted"' EXIT
dpkg-deb --extract "$deb" "$extracted"
cmp -s "$extracted/usr/share/doc/vantorel/copyright" "$source_dir/LICENSE" ||
    fail "usr/share/doc/vantorel/copyright is not the LICENSE"
gzip -dc "$extracted/usr/share/doc/vantorel/changelog.gz" | head -n1 |
    grep -qxF "vantorel ($version) unstable; urgency=medium" ||
    fail "the changelog's first entry is not for version $version"
if readelf -S --wide "$extracted/usr/bin/vantorel" | grep -Eq '\.symtab|\.debug_'; then
    fail "usr/bin/vantorel is not stripped"
fi

# Installed on this machine: the program answers from the PATH with the package's version, man
# finds its page. Removed afterwards in every case.
echo "== dpkg -i $deb"
dpkg -i "$deb"
trap 'dpkg -r vantorel >/dev/null 2>&1 || true; rm -rf "$extracted"' EXIT
[[ $(command -v vantorel) == /usr/bin/vantorel ]] || fail "vantorel is not /usr/bin/vantorel"
shown=$(vantorel --version) || fail "vantorel --version failed"
echo "vantorel --version: $shown"
[[ $shown == "vantorel $version" ]] || fail "vantorel --version printed '$shown'"
page=$(man -w vantorel) || fail "man -w vantorel found no page"
echo "man -w vantorel: $page"
[[ $page == /usr/share/man/man1/vantorel.1.gz ]] || fail "man -w vantorel gave '$page'"
status=$(dpkg-query --show --showformat '${Status}' vantorel)
[[ $status == "install ok installed" ]] || fail "dpkg sees the package as '$status'"
echo "== dpkg -r vantorel"
dpkg -r vantorel
for file in "${expected[@]}"; do
    [[ ! -e ${file#.} ]] || fail "${file#.} is still there after dpkg -r"
done

if ((failures)); then
    echo "$failures failed"
    exit 1
fi
echo "the package $(basename "$deb") installs, runs, shows its man page and is removed"
