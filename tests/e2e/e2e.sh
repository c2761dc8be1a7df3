#!/usr/bin/env bash
# Drives the real testmaker binary in a real X server, as a user would:
# clicks, Cyrillic typed on a keyboard, the program's own file at the end.
#   e2e.sh TESTMAKER OUTPUT_FOLDER
set -euo pipefail
[ -n "${E2E_TRACE:-}" ] && set -x

# xdotool reads the text to type in the locale's encoding.
export LC_ALL=C.UTF-8
binary=$(realpath "$1")
output=$(realpath "$2")

work=$(mktemp -d)
xvfb=
program=
cleanup() {
    [ -n "$program" ] && kill -9 "$program" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A display of our own, whichever number is free.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(cat "$work/display")"
unset QT_QPA_PLATFORM

fail() { echo "FAIL: $*"; exit 1; }

# Client-area centres of the controls, from the window's design.
START="384 68" ENTER="717 228" CLOSE="741 500" QUESTION="392 162" ANSWER="392 282"

start_program() {
    folder=$1 limit=${2:-unlimited}
    (cd "$folder" && ulimit -f "$limit" && exec "$binary") >"$work/program.log" 2>&1 &
    program=$!
    window=
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || fail "the window did not appear"
}

click() { xdotool mousemove --window "$window" $1 click 1; sleep 0.2; }

# What the focused field holds, through the clipboard. The program takes the
# clipboard only when it has handled ctrl+c: ask again until it answers with
# the expected text, or the time is up.
field_holds() {
    local expected=$1 seen=
    xdotool key --window "$window" ctrl+a ctrl+c
    for _ in $(seq 15); do
        sleep 0.2
        seen=$(timeout 5 xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null || true)
        [ "$seen" = "$expected" ] && return 0
    done
    echo "  the field holds '$seen', not '$expected'; typing again"
    return 1
}

# xdotool types non-ASCII text by remapping keys, and may lose the first
# characters after a remap: check what the field holds, and type again,
# slower each time.
type_into() {
    local at=$1 text=$2 delay
    click "$at"
    for delay in 40 80 120 200 300 400; do
        xdotool key --window "$window" ctrl+a BackSpace
        xdotool type --window "$window" --delay "$delay" -- "$text"
        field_holds "$text" && return 0
    done
    fail "could not type '$text'"
}

# The record the program must write for a pair: a length byte and the
# Windows-1251 text, zero-padded to 256 bytes, for each of the two texts.
slot() {
    local bytes length
    bytes=$(printf '%s' "$1" | iconv -f UTF-8 -t WINDOWS-1251 | od -An -v -tx1 | tr -d ' \n')
    length=$((${#bytes} / 2))
    printf "\\x$(printf %02x "$length")"
    printf '%s' "$bytes" | sed 's/../\\x&/g' | xargs -0 printf
    head -c $((255 - length)) /dev/zero
}
record() { slot "$1"; slot "$2"; }

# The second pair is longer than the first, so that no earlier text shows
# behind its length bytes.
Q1="Столица России?" A1="Москва"
Q2="Сколько будет 2+2? (в уме)" A2="Четыре, то есть 4"

enter_two_pairs() {
    click "$START"
    [ -f "$1/test" ] || fail "the start did not create test"
    type_into "$QUESTION" "$Q1"
    type_into "$ANSWER" "$A1"
    click "$ENTER"
    [ "$(stat -c %s "$1/test")" = 512 ] || fail "the first entry did not write a record"
    type_into "$QUESTION" "$Q2"
    type_into "$ANSWER" "$A2"
}

# Run 1: two entries, then "Закрыть"; the program ends with 0.
run1="$work/run1"
mkdir "$run1"
start_program "$run1"
# Docks match the window to its menu entry by WM_CLASS.
wmclass=$(sed -n 's/^StartupWMClass=//p' "$(dirname "$0")/../../data/io.github.testmaker.testmaker.desktop")
[ -n "$wmclass" ] || fail "the desktop entry has no StartupWMClass"
xdotool search --classname "^$wmclass\$" | grep -qx "$window" ||
    fail "the window's WM_CLASS does not match StartupWMClass=$wmclass"
# The window is up without an image format plugin: its icon is read by the
# PNG reader alone, which every start would otherwise pay for.
plugins=$(grep -o '/[^ ]*/imageformats/[^ ]*' "/proc/$program/maps" | sort -u || true)
[ -z "$plugins" ] || fail "the start loaded image format plugins: $plugins"
enter_two_pairs "$run1"
import -window "$window" "$output/entry-look.png"
click "$ENTER"
click "$CLOSE"
for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program" 2>/dev/null && fail "the program did not end after Закрыть"
status=0
wait "$program" || status=$?
program=
[ "$status" = 0 ] || { cat "$work/program.log"; fail "the program ended with $status"; }
{ record "$Q1" "$A1"; record "$Q2" "$A2"; } >"$work/expected"
cmp "$work/expected" "$run1/test" || fail "test does not hold the two records"
echo "PASS: two entries, closed: exit code 0, test holds both records"

# Run 2: killed after two entries; both are in the file.
run2="$work/run2"
mkdir "$run2"
start_program "$run2"
enter_two_pairs "$run2"
click "$ENTER"
kill -9 "$program"
wait "$program" 2>/dev/null || true
program=
cmp "$work/expected" "$run2/test" || fail "after SIGKILL, test does not hold the two records"
echo "PASS: killed after two entries: test holds both records"

# Run 3: under a file size limit of two records (ulimit -f counts 1024
# bytes), the third entry would start exactly at the limit. The program is
# not killed: it shows its failure box, the fields keep their texts, and the
# file keeps the two records.
run3="$work/run3"
mkdir "$run3"
start_program "$run3" 1
click "$START"
for n in 1 2 3; do
    type_into "$QUESTION" "q$n"
    type_into "$ANSWER" "a$n"
    click "$ENTER"
done
box=
for _ in $(seq 50); do
    box=$(xdotool search --onlyvisible --name '^testmaker$' 2>/dev/null | head -n 1) && [ -n "$box" ] && break
    sleep 0.1
done
kill -0 "$program" 2>/dev/null || { wait "$program" || status=$?; fail "the program ended with $status at the limit"; }
[ -n "$box" ] || fail "no failure box at the file size limit"
[ "$(stat -c %s "$run3/test")" = 1024 ] || fail "test is $(stat -c %s "$run3/test") bytes, not the two records"
xdotool key Return
for _ in $(seq 50); do xdotool search --onlyvisible --name '^testmaker$' >/dev/null 2>&1 || break; sleep 0.1; done
click "$QUESTION"
field_holds q3 || fail "the question field lost its text"
click "$ANSWER"
field_holds a3 || fail "the answer field lost its text"
click "$CLOSE"
status=0
wait "$program" || status=$?
program=
[ "$status" = 0 ] || fail "the program ended with $status after the failure"
echo "PASS: at a file size limit on a record boundary: a failure box, the fields kept, exit code 0"
echo "3 passed, 0 failed"
