#!/usr/bin/env bash
# lintian, Debian's package checker, finds no error and no warning in the
# .deb that cpack builds.
#   lintian.sh BUILD_FOLDER
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; echo "FAIL: cpack"; exit 1; }
deb=$(ls "$out"/testmaker_*.deb)
# Root runs it in CI; lintian only warns about that on its own stderr.
if ! lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2> >(grep -v 'running with root privileges' >&2); then
    echo "FAIL: lintian reports errors or warnings"
    exit 1
fi
echo "PASS: lintian accepts $(basename "$deb")"
