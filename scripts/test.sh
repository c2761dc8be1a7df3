#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless: once as
# built, the exporter's fuzz target for a bounded time, and the whole suite
# once more built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
. "$(dirname "$0")/common.sh"
setup build test fuzz
jobs=$(nproc)

for preset in default fuzz sanitize; do
    configure "$preset"
    build "$preset" -j "$jobs"
    say "running the $preset tests"
    (cd "$top" && ctest --preset "$preset" -j "$jobs")
done
