#!/usr/bin/env bash
# The share stopped during an attempt, for real: an SFTP server of the
# test's own, one computer (the quiz's own core) with its folder mounted by
# sshfs, as a computer room mounts it. After twenty of forty answers the
# server is killed (kill -9 of sshd and its sessions); the pupil goes on and
# finishes: the attempt must be kept in the user's own data folder, not with
# the teacher. The server is started again and the pupil delivers it (the
# result page's button): then it is in the results folder once and whole,
# with the answers given while the share was away, and the local copy is
# gone.
# HOW is how the computer's mount lives through it: "reconnect" (sshfs's
# reconnect option: the mount stays and answers again once the server is
# back) or "remount" (without it sshfs ends with its connection, leaving the
# bare mount point, on which nothing may be written; the computer mounts the
# share again once the server is back); or "next-save": reconnecting, the
# server back after thirty answers, so that the next save delivers what was
# kept locally, and the pupil finishes on the share.
#   share-stopped.sh ROOM_PUPIL TESTMAKER_EXPORT HOW
set -euo pipefail

. "$(dirname "$0")/sftp-room.sh"
room_namespaces "$0" "$@"

pupil_program=$(realpath "$1")
export_program=$(realpath "$2")
how=$3
work=$(mktemp -d)
share="$work/share"
room_logs=("$work/pupil.out" "$work/pupil.err")
trap 'room_cleanup; rm -rf "$work"' EXIT
mkdir -p "$share"

# Forty questions. A record: two fields of a length byte and 255 bytes.
field() {
    printf "\\x$(printf %02x "${#1}")%s" "$1"
    head -c $((255 - ${#1})) /dev/zero
}
for i in $(seq 40); do field "Question $i?"; field "$i"; done >"$share/test"

sftp_prepare
case "$how" in
reconnect | next-save) ;;
remount) ROOM_SSHFS_OPTIONS=${ROOM_SSHFS_OPTIONS/,reconnect/} ;;
*) fail "HOW is reconnect, remount or next-save, not $how" ;;
esac
sftp_start

# Wait until PATH exists, for at most a minute.
await() {
    for _ in $(seq 600); do [ -e "$1" ] && return 0; sleep 0.1; done
    fail "$2"
}

export XDG_DATA_HOME="$work/data" ROOM_HALT="20:$work/go-on" ROOM_RETRY="$work/deliver"
[ "$how" != next-save ] || ROOM_HALT="$ROOM_HALT,30:$work/back"
# What the user's data folder keeps.
local_copies() { find "$XDG_DATA_HOME/testmaker/testmaker-quiz/unsent" -type f 2>/dev/null || true; }
unset ROOM_WORK
mount="$work/computer"
room_computer "$mount" "$pupil_program" "$mount/test" "$mount/test.results" pupil "0" \
    >"$work/pupil.out" 2>"$work/pupil.err" &
pupil=$!
results="$share/test.results"
await "$work/go-on.reached" "the pupil did not keep twenty answers"
[ "$(find "$results" -mindepth 1 | wc -l)" = 1 ] || fail "not one attempt in progress after twenty answers"

sftp_kill
if [ "$how" = remount ]; then
    sshfs=$(sed -n 1p "$mount.pids")
    for _ in $(seq 600); do ps -o stat= -p "$sshfs" | grep -qv Z || break; sleep 0.1; done
    ! ps -o stat= -p "$sshfs" | grep -qv Z || fail "sshfs without reconnect lives on after its server was killed"
fi
touch "$work/go-on"
if [ "$how" = next-save ]; then
    await "$work/back.reached" "the pupil did not keep thirty answers after the server was killed"
    kept=$(local_copies)
    [ "$(printf '%s\n' "$kept" | grep -c .)" = 1 ] || fail "the user's data folder holds not one file: $kept"
    case "$kept" in *.inprogress.json) ;; *) fail "the local copy is not the attempt in progress: $kept" ;; esac
    grep -q 'pupil отвечает на вопрос 30: ' "$kept" || fail "the local copy lacks the thirtieth answer"
else
    await "$work/deliver.reached" "the pupil did not finish after the server was killed"
    if [ "$how" = remount ]; then
        [ -z "$(room_at "$mount" find "$mount" -mindepth 1)" ] ||
            fail "the attempt was written on the bare mount point: $(room_at "$mount" find "$mount" -mindepth 1)"
    fi
    # Finished, and kept on the computer.
    grep -q '^kept locally in ' "$work/pupil.out" || fail "the finished attempt is not said to be kept locally"
    unsent=$(sed -n 's/^kept locally in \(.*\): .*/\1/p' "$work/pupil.out")
    case "$unsent" in
    "$XDG_DATA_HOME/testmaker/testmaker-quiz/unsent/"*) ;;
    *) fail "the unsent folder $unsent is not under the user's data folder" ;;
    esac
    kept=$(find "$unsent" -mindepth 1)
    [ "$(printf '%s\n' "$kept" | grep -c .)" = 1 ] || fail "the unsent folder holds not one file: $kept"
    case "$kept" in *.inprogress.json) fail "the local copy is not the finished attempt: $kept" ;; esac
    grep -q '"state": "finished"' "$kept" || fail "the local copy is not finished"
    grep -q 'pupil отвечает на вопрос 40: ' "$kept" || fail "the local copy lacks the last answer"
fi
# The server's folder has nothing of what came after the kill.
on_share=$(find "$results" -mindepth 1)
case "$on_share" in *.inprogress.json) ;; *) fail "the server's folder holds $on_share, not the attempt in progress" ;; esac
[ "$(printf '%s\n' "$on_share" | grep -c .)" = 1 ] || fail "the server's folder holds more than one file"
grep -q 'pupil отвечает на вопрос 20: ' "$on_share" || fail "the twentieth answer is not on the share"
! grep -q 'pupil отвечает на вопрос 21: ' "$on_share" || fail "an answer after the kill reached the share"

sftp_start
[ "$how" != remount ] || room_remount "$mount"
if [ "$how" = next-save ]; then
    touch "$work/back"
    wait "$pupil" || fail "the pupil could not finish on the share once the server was back"
    ! grep -q '^kept locally' "$work/pupil.out" || fail "the finished attempt was kept locally with the server back"
else
    touch "$work/deliver"
    wait "$pupil" || fail "the pupil could not deliver the attempt once the server was back"
    grep -qx delivered "$work/pupil.out" || fail "the pupil did not say it delivered"
fi

# Once and whole, the local copy gone.
[ -z "$(local_copies)" ] || fail "the local copy is still there: $(local_copies)"
names=$(find "$results" -mindepth 1 -printf '%f\n')
[ "$(printf '%s\n' "$names" | grep -c .)" = 1 ] || fail "the results folder holds not one file: $names"
case "$names" in
*.inprogress.json) fail "the results folder holds $names, not the finished attempt" ;;
*.json) ;;
*) fail "the results folder holds $names, not the finished attempt" ;;
esac
"$export_program" --results "$results" --format csv -o "$work/class.csv" 2>"$work/export.err" ||
    { cat "$work/export.err"; fail "the exporter failed"; }
[ ! -s "$work/export.err" ] || { cat "$work/export.err"; fail "the exporter left files out"; }
[ "$(wc -l <"$work/class.csv")" = 2 ] || fail "the class table is not a header and one row"
for q in 1 20 21 30 31 40; do
    grep -q "pupil отвечает на вопрос $q: " "$work/class.csv" || fail "answer $q is not in the class table"
done
echo "PASS: the SFTP server killed after 20 of 40 answers ($how; $ROOM_NETWORK network, $room_mounts mount namespace): kept locally, delivered once the server was back, once and whole"
