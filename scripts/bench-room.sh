#!/usr/bin/env bash
# Installs what is missing, builds, and times the quiz's keeping of a
# finished attempt over sshfs on loopback (an SFTP server of its own, one
# mount): from Finish to the attempt's file being in place in the results
# folder, against cp of a file of the same size onto the same mount followed
# by sync of that file, the least a program that puts a file on the share
# whole does. Rounds alternate, so that both see the same load; each figure
# is the median of the rounds, with their range. Needs root (sshd).
#   bench-room.sh [ROUNDS]     (21 by default)
set -euo pipefail
. "$(dirname "$0")/common.sh"
cd "$top"
rounds=${1:-21}
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || { echo "bench-room.sh: ROUNDS must be a positive number" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "bench-room.sh: sshd needs root" >&2; exit 1; }
setup build bench test
configure bench
build bench --target room_finish
finisher=build-bench/bench/room_finish

work=$(mktemp -d)
share="$work/share"
mount="$work/computer"
# The tests' own SFTP server, on the machine's loopback.
. "$top/tests/quiz/sftp-room.sh"
cleanup() {
    fusermount3 -u -z "$mount" 2>/dev/null || true
    room_cleanup
    rm -rf "$work"
}
trap cleanup EXIT

sftp_prepare
sftp_start
mkdir -p "$share" "$mount"
sshfs -o "$ROOM_SSHFS_OPTIONS" "$ROOM_SSHFS_REMOTE" "$mount"

# A test of 40 questions, read through the mount as the quiz reads it.
field() {
    printf "\\x$(printf %02x "${#1}")%s" "$1"
    head -c $((255 - ${#1})) /dev/zero
}
for i in $(seq 40); do field "Question $i?"; field "$i"; done >"$mount/test"

copy_and_sync() { cp "$1" "$2" && sync "$2"; }

# One round of each first, unmeasured: the connection and the caches warm.
"$finisher" "$mount/test" "$mount/test.results" 1 >/dev/null
say "timing $rounds alternating rounds"
for round in $(seq "$rounds"); do
    read -r finish size < <("$finisher" "$mount/test" "$mount/test.results" 1)
    echo "$finish" >>"$work/finish.times"
    head -c "$size" /dev/urandom >"$work/same-size"
    seconds copy_and_sync "$work/same-size" "$mount/copy-$round" >>"$work/cp.times"
done
cp_median=$(median "$work/cp.times")
echo "Finish to the attempt's file ($size bytes) over sshfs on loopback, median (range) of $rounds rounds:"
printf '  %-44s %s\n' "cp of the same size, then sync of it" "$(summary "$work/cp.times")"
printf '  %-44s %s  /cp %s\n' "the quiz: Finish to the file in place" "$(summary "$work/finish.times")" \
    "$(ratio "$(median "$work/finish.times")" "$cp_median")"
