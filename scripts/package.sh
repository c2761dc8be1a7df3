#!/usr/bin/env bash
# Installs what is missing, builds, and makes the Debian package
# build/testmaker_VERSION_ARCH.deb; install it with: sudo apt install ./build/testmaker_*.deb
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/setup.sh build package
cmake --preset default >/dev/null
cmake --build --preset default
(cd build && cpack -G DEB)
