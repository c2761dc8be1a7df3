#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks and runs them: the store's
# append against a raw write() of 512 bytes, and their ratio.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/setup.sh build bench
cmake --preset bench >/dev/null
cmake --build --preset bench --target bench_append >/dev/null
build-bench/bench/bench_append "$@"
