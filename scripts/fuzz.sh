#!/usr/bin/env bash
# Installs what is missing, builds the exporter's fuzz target with clang and
# libFuzzer, and runs it for a bounded time.
set -euo pipefail
. "$(dirname "$0")/common.sh"
setup build fuzz
configure fuzz
build fuzz
cd "$top" && ctest --preset fuzz
