#!/usr/bin/env bash
# cpack builds the .deb; it holds the installed files, its section is
# education, and its dependencies, computed from the binaries, name Qt 6.
#   deb.sh BUILD_FOLDER EXPECTED_LIST
set -euo pipefail
build=$1 expected=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; fail "cpack"; }
deb=$(ls "$out"/testmaker_*.deb)
contents=$(dpkg-deb --contents "$deb" | awk '{ print $6 }' | sed 's|^\.||')
while read -r file; do
    grep -qx -- "$file" <<<"$contents" || fail "$file is not in the package"
done <"$expected"
depends=$(dpkg-deb --field "$deb" Depends)
for library in libqt6core6 libqt6gui6 libqt6widgets6 libc6 libstdc++6; do
    grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
# Qt's own catalogues, for the standard dialogs in the user's language.
dpkg-deb --field "$deb" Recommends | grep -q qt6-translations-l10n || fail "Recommends lacks qt6-translations-l10n"
[ "$(dpkg-deb --field "$deb" Section)" = education ] || fail "section is not education"
[ -n "$(dpkg-deb --field "$deb" Maintainer)" ] || fail "no maintainer"
[ -n "$(dpkg-deb --field "$deb" Description)" ] || fail "no description"
echo "PASS: $(basename "$deb"): Depends: $depends"
