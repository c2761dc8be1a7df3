#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks and runs them: the store's
# append against a raw write() and fdatasync() of 512 bytes, and their ratio,
# once on the disk that holds the build folder and once on tmpfs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/setup.sh build bench
cmake --preset bench >/dev/null
cmake --build --preset bench --target bench_append >/dev/null
for folder in "$top/build-bench" /dev/shm; do
    TMPDIR=$folder build-bench/bench/bench_append "$@"
done
