#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks and runs them: the store's
# append against a raw write() and fdatasync() of 512 bytes, and their ratio,
# once on the disk that holds the build folder and once on tmpfs.
set -euo pipefail
. "$(dirname "$0")/common.sh"
setup build bench
configure bench
build bench --target bench_append
for folder in "$top/build-bench" /dev/shm; do
    TMPDIR=$folder "$top/build-bench/bench/bench_append" "$@"
done
