#!/usr/bin/env bash
# An install into a temporary DESTDIR puts exactly the expected files there.
#   install.sh BUILD_FOLDER EXPECTED_LIST
set -euo pipefail
build=$1 expected=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
(cd "$root" && find . -type f -o -type l | sed 's|^\.||' | LC_ALL=C sort) >"$root.list"
if ! diff -u "$expected" "$root.list"; then
    rm -f "$root.list"
    echo "FAIL: the install does not hold exactly the expected files"
    exit 1
fi
rm -f "$root.list"
[ -x "$root/usr/bin/testmaker" ] && [ -x "$root/usr/bin/testmaker-export" ] || { echo "FAIL: binaries not executable"; exit 1; }
man -l "$root/usr/share/man/man1/testmaker-export.1.gz" 2>/dev/null | grep -q -- '--format' || { echo "FAIL: the exporter's man page lacks its options"; exit 1; }
bash "$(dirname "$0")/rpath.sh" "$root/usr/bin/testmaker" "$root/usr/bin/testmaker-export" >/dev/null ||
    { echo "FAIL: an installed binary has a library search path"; exit 1; }
echo "PASS: install holds the $(wc -l <"$expected") expected files"
