#!/usr/bin/env bash
# A computer room through a real network file system: an SFTP server
# (openssh-server on the loopback address, with a host key and a
# configuration of its own, in a network namespace of its own) and twenty
# sshfs mounts of its folder, one per computer, each in a mount namespace of
# its own (sftp-room.sh; where unshare cannot make them, it says so and uses
# the machine's own). Each computer reads the test through its own mount and
# keeps its attempt there, in progress after every answer; all of them finish within
# the same second, with attempts over 8 KiB (sshfs splits writes of more than
# 4 KiB). Three of the computers are the real quiz, each in an X server of
# its own, driven from the keyboard. Every attempt must be in the results
# folder once and whole.
#   classroom.sh ROOM_PUPIL TESTMAKER_EXPORT TESTMAKER_QUIZ
set -euo pipefail

. "$(dirname "$0")/sftp-room.sh"
room_namespaces "$0" "$@"

pupil_program=$(realpath "$1")
export_program=$(realpath "$2")
quiz_program=$(realpath "$3")
computers=20
real=3 # of them, the last ones
work=$(mktemp -d)
share="$work/share"
background=()
cleanup() {
    for pid in "${background[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
    room_cleanup
    rm -rf "$work"
}
trap cleanup EXIT

sftp_prepare
sftp_start
mkdir -p "$share"
# Forty questions: with answers of two hundred characters, an attempt is
# well over 8 KiB. A record: two fields of a length byte and 255 bytes.
field() {
    printf "\\x$(printf %02x "${#1}")%s" "$1"
    head -c $((255 - ${#1})) /dev/zero
}
for i in $(seq 40); do field "Question $i?"; field "$i"; done >"$share/test"
[ "$(stat -c %s "$share/test")" = $((40 * 512)) ] || fail "the test file was not written"

# The real quiz on the last computers: an X server each; the window's
# answers pasted from the clipboard (xdotool types slowly), 40 times.
unset QT_QPA_PLATFORM
export LC_ALL=C.UTF-8 LANGUAGE=
answer_text() { printf 'pupil-%s answers question %s: %s' "$1" "$2" "$(head -c 220 /dev/zero | tr '\0' x)"; }
declare -A displays windows
for i in $(seq -w $((computers - real + 1)) "$computers"); do
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display-$i" 2>/dev/null &
    background+=($!)
    for _ in $(seq 100); do [ -s "$work/display-$i" ] && break; sleep 0.1; done
    [ -s "$work/display-$i" ] || fail "Xvfb $i did not start"
    displays[$i]=":$(cat "$work/display-$i")"
    mount="$work/computer-$i"
    room_computer "$mount" env DISPLAY="${displays[$i]}" XDG_CONFIG_HOME="$work/config-$i" \
        XDG_DATA_HOME="$work/data-$i" "$quiz_program" "$mount/test" >"$work/quiz-$i.log" 2>&1 &
    background+=($!)
    window=
    for _ in $(seq 100); do
        window=$(DISPLAY=${displays[$i]} xdotool search --onlyvisible --name '^Quiz: test$' 2>/dev/null | head -n 1) &&
            [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { cat "$work/quiz-$i.log"; fail "the real quiz $i showed no window"; }
    windows[$i]=$window
done
paste_into() { # DISPLAY TEXT
    printf '%s' "$2" | DISPLAY=$1 xclip -selection clipboard
    DISPLAY=$1 xdotool key ctrl+a ctrl+v
    sleep 0.2
}
for i in "${!displays[@]}"; do
    d=${displays[$i]}
    DISPLAY=$d xdotool windowactivate --sync "${windows[$i]}" 2>/dev/null || DISPLAY=$d xdotool windowfocus --sync "${windows[$i]}"
    sleep 0.3
    paste_into "$d" "pupil-$i"
    DISPLAY=$d xdotool key Return
    sleep 0.5
    for q in $(seq 40); do
        paste_into "$d" "$(answer_text "$i" "$q")"
        # Enter on the last question is Finish: that one comes with the others.
        [ "$q" = 40 ] || { DISPLAY=$d xdotool key Return; sleep 0.1; }
    done
done

# Each computer finishes at the same moment, a few seconds from now, once
# every in-progress file is kept.
export ROOM_WORK="$work"
finish_at=$(($(date +%s%3N) + 15000))
pids=()
for i in $(seq -w 1 $((computers - real))); do
    mount="$work/computer-$i"
    room_computer "$mount" "$pupil_program" "$mount/test" "$mount/test.results" "pupil-$i" "$finish_at" \
        >"$work/pupil-$i.out" 2>&1 &
    pids+=($!)
done
while [ "$(date +%s%3N)" -lt "$finish_at" ]; do sleep 0.01; done
for i in "${!displays[@]}"; do DISPLAY=${displays[$i]} xdotool key Return & done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=$((failed + 1)); done
[ "$failed" = 0 ] || { cat "$work"/pupil-*.out; fail "$failed computers could not keep their attempts"; }
# Each computer's mount is its own: the machine does not see the real
# quiz's, which are still mounted.
if [ "$room_mounts" = own ]; then
    for i in "${!displays[@]}"; do
        ! mountpoint -q "$work/computer-$i" || fail "computer $i's mount is not in a namespace of its own"
        room_at "$work/computer-$i" mountpoint -q "$work/computer-$i" || fail "computer $i's share is not mounted"
    done
fi
# The real ones: their finished attempt in the folder.
for i in "${!displays[@]}"; do
    for _ in $(seq 200); do
        grep -lq "\"pupil\": \"pupil-$i\"" $(find "$share/test.results" -name '*.json' ! -name '*.inprogress.json') 2>/dev/null && break
        sleep 0.1
    done
done

results="$share/test.results"
finished=$(find "$results" -maxdepth 1 -name '*.json' ! -name '*.inprogress.json' | wc -l)
left=$(find "$results" -maxdepth 1 -name '*.inprogress.json' | wc -l)
others=$(find "$results" -mindepth 1 -maxdepth 1 ! -name '*.json' | wc -l)
[ "$finished" = "$computers" ] || { ls -la "$results"; fail "$finished finished attempt files, not $computers"; }
[ "$left" = 0 ] || fail "$left in-progress files left behind"
[ "$others" = 0 ] || { ls -la "$results"; fail "$others other files (temporary ones?) left"; }
small=$(find "$results" -maxdepth 1 -name '*.json' -size -8193c | wc -l)
[ "$small" = 0 ] || fail "$small attempts are not over 8 KiB"

# The exporter reads every one, whole, with nothing skipped.
"$export_program" --results "$results" --format csv -o "$work/class.csv" 2>"$work/export.err" ||
    { cat "$work/export.err"; fail "the exporter failed"; }
[ ! -s "$work/export.err" ] || { cat "$work/export.err"; fail "the exporter left files out"; }
[ "$(wc -l <"$work/class.csv")" = $((computers + 1)) ] || fail "the class table is not a header and $computers rows"
for i in $(seq -w 1 "$computers"); do
    [ "$(grep -c ",pupil-$i," "$work/class.csv")" = 1 ] || fail "pupil-$i is not in the class table once"
    grep -Eq ",pupil-$i,.*pupil-$i (отвечает на вопрос|answers question) 40: (ж|x)" "$work/class.csv" ||
        fail "pupil-$i's last answer is not theirs"
done
echo "PASS: $computers computers over sshfs ($real of them the real quiz) finished at once: every attempt once and whole ($(stat -c %s "$results"/*.json | sort -n | head -n 1) bytes the smallest)"
