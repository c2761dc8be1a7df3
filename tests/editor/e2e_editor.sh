#!/usr/bin/env bash
# Drives the real testmaker-editor in a real X server from the keyboard
# alone: opens a Russian test, corrects an answer, adds a pair, saves, and
# reads the file back; opens File > Export and makes the test sheet's PDF
# through the menu; leaves the README's pictures, editor.png,
# editor-export.png and print-sheet.png.
#   e2e_editor.sh TESTMAKER_EDITOR DESKTOP_ENTRY OUTPUT_FOLDER
set -euo pipefail
[ -n "${E2E_TRACE:-}" ] && set -x

binary=$(realpath "$1")
entry=$(realpath "$2")
output=$(realpath "$3")
. "$(dirname "$0")/../support/x11.sh"
# The editor speaks Russian, as on a Russian teacher's desktop.
export LANGUAGE=ru
start_xvfb
# The window's settings and Qt's own stay in the run's folder.
export XDG_CONFIG_HOME=$work/config

key() { xdotool key --delay 60 "$@"; sleep 0.2; }
# Waits for a second window of the program, a dialog; fails with the
# message given when none comes.
wait_for_dialog() {
    local dialog
    for _ in $(seq 50); do
        dialog=$(xdotool search --onlyvisible --pid "$program" 2>/dev/null | grep -vx "$window" | head -n 1) &&
            [ -n "$dialog" ] && return 0
        sleep 0.1
    done
    fail "$1"
}
# A record as an older, longer text leaves it; "record" is a fresh one.
stale() { slot "$1" x; slot "$2" y; }

Q1="Столица России?" A1="Москва"
Q2="Самая длинная река Европы?" A2="Валга"
Q3="Сколько будет 7 · 8?" A3="56"
FIXED="Волга" Q4="Автор «Войны и мира»?" A4="Лев Толстой"
{ stale "$Q1" "$A1"; stale "$Q2" "$A2"; stale "$Q3" "$A3"; } >"$work/test"
cp "$work/test" "$work/original"

(cd "$work" && exec "$binary" test) >"$work/program.log" 2>&1 &
program=$!
wait_for_window '^test( |$)'
check_wm_class "$entry"
xprop -id "$window" _NET_WM_ICON | grep -q '_NET_WM_ICON(CARDINAL) = ' ||
    fail "the window has no icon"
xdotool windowfocus --sync "$window"
sleep 0.5

# The second answer corrected: down, right, F2, the new text, Enter.
key Down Right F2
type_text "$FIXED"
key Return
# A pair added at the end: Insert opens its question, Enter its answer;
# Enter there adds the next entry, which Escape takes back.
key ctrl+End Insert
type_text "$Q4"
key Return
type_text "$A4"
key Return Escape
key ctrl+s
sleep 1
{ stale "$Q1" "$A1"; record "$Q2" "$FIXED"; stale "$Q3" "$A3"; record "$Q4" "$A4"; } >"$work/expected"
cmp "$work/expected" "$work/test" || fail "test does not hold the corrected and added entries"
cmp "$work/original" "$work/test~" || fail "test~ is not the old version"
echo "PASS: an answer corrected and a pair added from the keyboard; saved byte for byte; test~ kept"

key Home
sleep 1
import -window "$window" "$output/editor.png"

# File > Export: the save dialog with a filter for each learning tool.
key ctrl+e
wait_for_dialog "File > Export opened no dialog"
xdotool type --delay 60 anki
# The picture shows the list of filters open.
key Tab alt+Down
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$output/editor-export.png"
key Escape shift+Tab Return
for _ in $(seq 50); do [ -s "$work/anki.txt" ] && break; sleep 0.1; done
head -n 1 "$work/anki.txt" | grep -qx '#separator:tab' || fail "anki.txt is not the Anki export"
echo "PASS: File > Export writes anki.txt for Anki; screenshot in $output/editor-export.png"

# File > Export as PDF through the menu (its mnemonic is D in both
# languages), a heading of the teacher's own, the proposed name.
HEADING="Контрольная работа, 7 «Б»"
xdotool mousemove --window "$window" 25 12 click 1
sleep 0.5
key d
wait_for_dialog "File > Export as PDF asked nothing"
type_text "$HEADING"
key Return
sleep 1
key Return
for _ in $(seq 50); do [ -s "$work/test.pdf" ] && break; sleep 0.1; done
[ -s "$work/test.pdf" ] || fail "no test.pdf"
pdftotext -enc UTF-8 "$work/test.pdf" "$work/test.txt"
for text in "$HEADING" "Фамилия, имя:" "Класс:" "Дата:" "Ответ:" "$Q1" "$Q4"; do
    grep -qF -- "$text" "$work/test.txt" || fail "test.pdf lacks '$text'"
done
grep -qF -- "$A4" "$work/test.txt" && fail "the sheet shows an answer"
pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$work/test.pdf" "$output/print-sheet"
echo "PASS: File > Export as PDF writes the Russian sheet with the teacher's heading; page in $output/print-sheet.png"

xdotool windowfocus --sync "$window"
key ctrl+q
expect_exit "Ctrl+Q on a saved test"
echo "PASS: Ctrl+Q on a saved test ends the editor with 0; screenshot in $output/editor.png"
echo "4 passed, 0 failed"
