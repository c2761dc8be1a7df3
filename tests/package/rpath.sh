#!/usr/bin/env bash
# No binary carries a library search path of its own, in the build tree or
# installed: an empty entry in one would make the loader look in the
# current folder.
#   rpath.sh BINARY...
set -euo pipefail
for binary in "$@"; do
    if readelf -d "$binary" | grep -E '\((RPATH|RUNPATH)\)'; then
        echo "FAIL: $binary has a library search path"
        exit 1
    fi
done
echo "PASS: no RPATH or RUNPATH in $# binaries"
