#!/usr/bin/env bash
# Drives the real testmaker-quiz in a real X server from the keyboard alone,
# as a pupil would, in Russian: the name, answers, going back, Finish with a
# question unanswered, the result, the next pupil, with a time limit. Checks the results file
# and leaves the README's screenshots in OUTPUT_FOLDER.
#   e2e-quiz.sh TESTMAKER_QUIZ DESKTOP_ENTRY OUTPUT_FOLDER
set -euo pipefail
[ -n "${E2E_TRACE:-}" ] && set -x

# xdotool reads the text to type in the locale's encoding.
export LC_ALL=C.UTF-8 LANGUAGE=ru
binary=$(realpath "$1")
entry=$(realpath "$2")
output=$(realpath "$3")
for tool in Xvfb xdotool xclip import iconv; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

work=$(mktemp -d)
xvfb=
program=
cleanup() {
    [ -n "$program" ] && kill -9 "$program" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/program.log" ] && cat "$work/program.log"; exit 1; }

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(cat "$work/display")"
unset QT_QPA_PLATFORM
# The remembered test and Qt's own settings stay in the run's folder.
export XDG_CONFIG_HOME="$work/config"

# A record as the window writes it: a length byte and the Windows-1251 text,
# zero-padded to 256 bytes, for each of the two texts.
slot() {
    local bytes length
    bytes=$(printf '%s' "$1" | iconv -f UTF-8 -t WINDOWS-1251 | od -An -v -tx1 | tr -d ' \n')
    length=$((${#bytes} / 2))
    printf "\\x$(printf %02x "$length")"
    [ "$length" = 0 ] || printf '%s' "$bytes" | sed 's/../\\x&/g' | xargs -0 printf
    head -c $((255 - length)) /dev/zero
}
record() { slot "$1"; slot "$2"; }
{
    record "Столица России?" "Москва"
    record "Сколько будет 2 + 2?" "4"
    record "Опишите зимний лес в одном предложении." ""
} >"$work/test"
[ "$(stat -c %s "$work/test")" = 1536 ] || fail "the test file was not written"

(cd "$work" && exec "$binary" --minutes 10 --results "$work/results.csv" test) >"$work/program.log" 2>&1 &
program=$!
window=
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^Тестирование: test$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || fail "the window did not appear"
wmclass=$(sed -n 's/^StartupWMClass=//p' "$entry")
xdotool search --classname "^$wmclass\$" | grep -qx "$window" ||
    fail "the window's WM_CLASS does not match StartupWMClass=$wmclass"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
sleep 0.5

key() { xdotool key "$@"; sleep 0.3; }

# What the focused field holds, through the clipboard; the program takes it
# only once it has handled ctrl+c, so ask until the text comes or time is up.
field_holds() {
    local expected=$1 seen=
    xdotool key ctrl+a ctrl+c
    for _ in $(seq 15); do
        sleep 0.2
        seen=$(timeout 5 xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null || true)
        [ "$seen" = "$expected" ] && return 0
    done
    echo "  the field holds '$seen', not '$expected'"
    return 1
}

# xdotool types non-ASCII text by remapping keys and may lose the first
# characters: check, and type again slower.
type_text() {
    local text=$1 delay
    for delay in 40 80 120 200 300 400; do
        xdotool key ctrl+a BackSpace
        xdotool type --delay "$delay" -- "$text"
        field_holds "$text" && { xdotool key End; return 0; }
    done
    fail "could not type '$text'"
}

# The name field has the focus; Enter starts.
type_text "Аня Петрова"
key Return
# Question 1, then 2; Tab and Enter on Back go back to 1, whose answer is kept.
type_text "москва"
key Return
type_text "5"
key Tab
key Return
field_holds "москва" || fail "going back did not keep the first answer"
key Return
field_holds "5" || fail "the second answer was not kept"
key Return
# Question 3 left empty: Enter there is Finish, which asks; Enter takes the
# default No, and the pupil goes on answering.
key Return
# The box is a second window of the program.
others() { xdotool search --onlyvisible --pid "$program" 2>/dev/null | grep -vx "$window" || true; }
box=$(others | head -n 1)
[ -n "$box" ] || fail "Finish with an unanswered question did not ask"
xdotool key Return
sleep 0.5
[ -z "$(others)" ] || fail "the question did not close"
type_text "Снег лежит на ёлках"
import -window "$window" "$output/quiz-question.png"
key Return
sleep 0.5
import -window "$window" "$output/quiz-result.png"

[ -f "$work/results.csv" ] || fail "no results file"
[ "$(wc -l <"$work/results.csv")" = 2 ] || { cat "$work/results.csv"; fail "the results file is not a header and one row"; }
header=$(head -n 1 "$work/results.csv")
[ "$header" = $'finished at,seconds,pupil,test,right,marked,percent,mark,answer 1,right 1,answer 2,right 2,answer 3,right 3\r' ] ||
    fail "the header is '$header'"
row=$(tail -n 1 "$work/results.csv")
case $row in
*",Аня Петрова,$work/test,1,2,50,3,москва,1,5,0,Снег лежит на ёлках,"$'\r') ;;
*) fail "the row is '$row'" ;;
esac
echo "PASS: keyboard only: name, answers, back, Finish asked with an unanswered question, results row written"

# Next pupil from the keyboard: the start page again, empty.
key Return
type_text "Боря"
key Return
xdotool search --onlyvisible --name '^Тестирование: test$' | grep -qx "$window" || fail "the window is gone"
[ "$(wc -l <"$work/results.csv")" = 2 ] || fail "the next pupil wrote a row before finishing"
kill -0 "$program" || fail "the program ended"
echo "PASS: next pupil starts over; screenshots in $output"
