#!/usr/bin/env bash
# Installs what is missing, builds the program, and starts testmaker in the
# folder this was called from, where it writes its file "test".
set -euo pipefail
. "$(dirname "$0")/common.sh"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "testmaker: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); testmaker is a desktop" \
        "program: run this from a terminal in a graphical session" >&2
    exit 1
fi
setup build
configure default
build default --target testmaker testmaker-editor
[ -z "$said" ] || say "starting build/app/testmaker in $(pwd)"
exec "$top/build/app/testmaker"
