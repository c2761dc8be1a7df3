#!/usr/bin/env bash
# Installs what is missing, builds, and makes the Debian package
# build/testmaker_VERSION_ARCH.deb; install it with: sudo apt install ./build/testmaker_*.deb
set -euo pipefail
. "$(dirname "$0")/common.sh"
setup build package
configure default
build default
say "packaging"
cd "$top/build" && quietly cpack -G DEB && ls "$top"/build/testmaker_*.deb
