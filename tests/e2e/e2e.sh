#!/usr/bin/env bash
# Drives the real testmaker binary in a real X server, as a user would:
# clicks, Cyrillic typed on a keyboard, the program's own file at the end.
#   e2e.sh TESTMAKER OUTPUT_FOLDER
set -euo pipefail
[ -n "${E2E_TRACE:-}" ] && set -x

binary=$(realpath "$1")
output=$(realpath "$2")
. "$(dirname "$0")/../support/x11.sh"
start_xvfb

# Client-area centres of the controls, from the window's design.
START="384 68" ENTER="717 228" CLOSE="741 500" QUESTION="392 162" ANSWER="392 282"

start_program() {
    folder=$1 limit=${2:-unlimited}
    (cd "$folder" && ulimit -f "$limit" && exec "$binary") >"$work/program.log" 2>&1 &
    program=$!
    wait_for_window '^Form1$'
}

click() { xdotool mousemove --window "$window" $1 click 1; sleep 0.2; }

# Clicks the field, then types into it.
type_into() {
    click "$1"
    type_text "$2"
}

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
check_wm_class "$(dirname "$0")/../../data/io.github.testmaker.testmaker.desktop"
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
