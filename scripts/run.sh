#!/usr/bin/env bash
# Installs what is missing, builds, and starts testmaker in the folder this
# was called from, where it writes its file "test".
set -euo pipefail
here=$(pwd)
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/setup.sh build
cmake --preset default >/dev/null
cmake --build --preset default >/dev/null
cd "$here"
exec "$top/build/app/testmaker"
