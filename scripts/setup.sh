#!/usr/bin/env bash
# Installs the Debian 12 packages that are missing for what is asked:
#   setup.sh build|test|fuzz|bench|package ...
# Quiet, and quick, when everything is there already.
set -euo pipefail

packages=(g++ cmake ninja-build qt6-base-dev fonts-dejavu-core help2man)
for need in "$@"; do
    case "$need" in
    build) ;;
    test) packages+=(xvfb xauth xdotool xclip imagemagick desktop-file-utils appstream dpkg-dev file man-db strace pkg-config libfuse3-dev fuse3) ;;
    package) packages+=(dpkg-dev file) ;;
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    bench) packages+=(libbenchmark-dev time) ;;
    *) echo "setup.sh: unknown need '$need'" >&2; exit 2 ;;
    esac
done

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
