#!/usr/bin/env bash
# Installs the Debian 12 packages that are missing for what is asked:
#   setup.sh build|test|fuzz|bench|package ...
# Says what it installs and how much; silent, and quick, when everything is
# there already.
set -euo pipefail

# qt6-tools-dev and qt6-l10n-tools build the translations; qt6-translations-l10n
# holds Qt's own, which the programs load for the standard dialogs. The
# exporter's workbooks need libxlsxwriter, whose pkg-config file links zlib
# without its package depending on zlib's development files. The quiz hashes
# a large test with OpenSSL's libcrypto.
packages=(g++ cmake ninja-build qt6-base-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n fonts-dejavu-core
          help2man pkg-config libxlsxwriter-dev zlib1g-dev libssl-dev)
for need in "$@"; do
    case "$need" in
    build) ;;
    test) packages+=(xvfb xauth xdotool xclip x11-utils imagemagick desktop-file-utils appstream dpkg-dev file man-db
                     strace pkg-config libfuse3-dev fuse3 lintian poppler-utils libreoffice-calc-nogui
                     openssh-server sshfs iproute2) ;;
    package) packages+=(dpkg-dev file) ;;
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    bench) packages+=(libbenchmark-dev time xvfb xauth xdotool) ;;
    *) echo "setup.sh: unknown need '$need'" >&2; exit 2 ;;
    esac
done

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    # A Debian set up with a root password has no sudo.
    if ! command -v sudo >/dev/null; then
        echo "testmaker: missing packages: ${missing[*]}; installing them needs root or sudo (as root: apt-get install ${missing[*]})" >&2
        exit 1
    fi
    as_root=(sudo)
fi
echo "testmaker: updating the package lists, to install: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
# apt's own reckoning of what that takes, dependencies included.
plan=$(LC_ALL=C apt-get install --assume-no "${missing[@]}" 2>/dev/null || true)
count=$(grep -oE '[0-9]+ newly installed' <<<"$plan" | grep -oE '^[0-9]+' || echo "?")
size=$(grep -oE 'Need to get [^ ]+ [kMG]?B' <<<"$plan" | sed 's/Need to get //' || echo "?")
disk=$(grep -oE 'After this operation, [^ ]+ [kMG]?B' <<<"$plan" | sed 's/After this operation, //' || echo "?")
echo "testmaker: installing $count packages (${size:-?} to download, ${disk:-?} on disk)"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
