#!/usr/bin/env bash
# Installs what is missing, builds, and starts testmaker in the current folder,
# where it writes its file "test".
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh" build
cmake --preset default -S "$top" >/dev/null
cmake --build --preset default >/dev/null
exec "$top/build/app/testmaker"
