#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless: once as
# built, the exporter's fuzz target for a bounded time, and the whole suite
# once more built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/setup.sh build test fuzz
jobs=$(nproc)

for preset in default fuzz sanitize; do
    echo "== $preset build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    echo "== $preset tests"
    ctest --preset "$preset" -j "$jobs"
done
