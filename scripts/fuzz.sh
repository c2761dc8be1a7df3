#!/usr/bin/env bash
# Installs what is missing, builds the exporter's fuzz target with clang and
# libFuzzer, and runs it for a bounded time.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/setup.sh build fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
ctest --preset fuzz
