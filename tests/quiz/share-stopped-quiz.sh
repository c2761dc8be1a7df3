#!/usr/bin/env bash
# The share stopped during an attempt, with the real quiz in an X server of
# its own, driven from the keyboard: the SFTP server of the test's own is
# killed (kill -9 of sshd and its sessions) after two of four answers; the
# pupil answers the rest and finishes, and the finished attempt must be kept
# in the user's own data folder. The server is started again and the quiz
# started again on that computer: its start delivers the attempt, once and
# whole, and the local copy is gone.
#   share-stopped-quiz.sh TESTMAKER_QUIZ TESTMAKER_EXPORT
set -euo pipefail

. "$(dirname "$0")/sftp-room.sh"
room_namespaces "$0" "$@"

quiz_program=$(realpath "$1")
export_program=$(realpath "$2")
work=$(mktemp -d)
share="$work/share"
room_logs=("$work/quiz.log")
xvfb=
trap '[ -n "$xvfb" ] && kill -9 "$xvfb" 2>/dev/null; room_cleanup; rm -rf "$work"' EXIT
mkdir -p "$share"

field() {
    printf "\\x$(printf %02x "${#1}")%s" "$1"
    head -c $((255 - ${#1})) /dev/zero
}
for i in 1 2 3 4; do field "Question $i?"; field "$i"; done >"$share/test"

sftp_prepare
sftp_start

unset QT_QPA_PLATFORM
export LC_ALL=C.UTF-8 LANGUAGE= XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"

mount="$work/computer"
start_quiz() {
    room_computer "$mount" "$quiz_program" "$mount/test" >>"$work/quiz.log" 2>&1 &
    computer=$!
    window=
    for _ in $(seq 300); do
        window=$(xdotool search --onlyvisible --name '^Quiz: test$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || fail "the quiz showed no window"
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    sleep 0.5
}
answer() {
    printf '%s' "$1" | xclip -selection clipboard
    xdotool key ctrl+a ctrl+v
    sleep 0.2
    xdotool key Return
    sleep 0.3
}
# Wait up to a minute for a command to succeed.
await() {
    local what=$1
    shift
    for _ in $(seq 600); do "$@" && return 0; sleep 0.1; done
    fail "$what"
}

start_quiz
answer "Аня"
answer "the first answer"
answer "the second answer"
results="$share/test.results"
kept_on_share() { grep -qs '"answer": "the second answer"' "$results"/*.inprogress.json; }
await "the second answer is not kept on the share" kept_on_share

sftp_kill
answer "the third answer, the server gone"
# Enter on the last question is Finish.
answer "the fourth answer"
local_copy() { find "$XDG_DATA_HOME/testmaker/testmaker-quiz/unsent" -name '*.json' 2>/dev/null; }
finished_locally() { [ -n "$(local_copy)" ] && grep -qs '"state": "finished"' $(local_copy); }
await "the finished attempt is not kept in the user's data folder" finished_locally
[ "$(local_copy | wc -l)" = 1 ] || fail "not one local copy: $(local_copy)"
grep -q '"answer": "the third answer, the server gone"' "$(local_copy)" || fail "the local copy lacks the third answer"
[ "$(find "$results" -mindepth 1 | wc -l)" = 1 ] || fail "the share holds more than the attempt in progress"
! grep -qs 'the third answer' "$results"/* || fail "an answer after the kill reached the share"

# The server back; the quiz started again on this computer delivers.
sftp_start
kill -9 "$(sed -n 2p "$mount.pids")"
# Its computer undoes the mount after it.
wait "$computer" || true
start_quiz
delivered() { [ -z "$(local_copy)" ] && [ -n "$(find "$results" -name '*.json' ! -name '*.inprogress.json')" ]; }
await "the next start did not deliver the attempt" delivered
names=$(find "$results" -mindepth 1 -printf '%f\n')
[ "$(printf '%s\n' "$names" | grep -c .)" = 1 ] || fail "the results folder holds not one file: $names"
"$export_program" --results "$results" --format csv -o "$work/class.csv" 2>"$work/export.err" ||
    { cat "$work/export.err"; fail "the exporter failed"; }
[ ! -s "$work/export.err" ] || { cat "$work/export.err"; fail "the exporter left files out"; }
[ "$(wc -l <"$work/class.csv")" = 2 ] || fail "the class table is not a header and one row"
for text in "the first answer" "the third answer, the server gone" "the fourth answer"; do
    grep -qF "$text" "$work/class.csv" || fail "\"$text\" is not in the class table"
done
echo "PASS: the real quiz over sshfs ($ROOM_NETWORK network, $room_mounts mount namespace): the server killed after two of four answers, the attempt kept locally, delivered by the next start once the server was back, once and whole"
