#!/usr/bin/env bash
# Drives the real testmaker-editor in a real X server from the keyboard
# alone: opens a Russian test, corrects an answer, adds a pair, saves, and
# reads the file back; opens File > Export and makes the test sheet's PDF
# through the menu; leaves the README's pictures, editor.png,
# editor-export.png and print-sheet.png.
#   e2e_editor.sh EDITOR OUTPUT_FOLDER SOURCE_FOLDER
set -euo pipefail
[ -n "${E2E_TRACE:-}" ] && set -x

# xdotool reads the text to type in the locale's encoding; the editor
# speaks Russian, as on a Russian teacher's desktop.
export LC_ALL=C.UTF-8 LANGUAGE=ru
binary=$(realpath "$1")
output=$(realpath "$2")
source=$(realpath "$3")
for tool in Xvfb xdotool xclip xprop import iconv cmp pdftotext pdftoppm; do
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
export XDG_CONFIG_HOME=$work/config

# A text slot: the length byte, the Windows-1251 bytes, then FILLER bytes
# (what an older, longer text leaves behind) up to 256.
slot() {
    local bytes length filler=${2:-}
    bytes=$(printf '%s' "$1" | iconv -f UTF-8 -t WINDOWS-1251 | od -An -v -tx1 | tr -d ' \n')
    length=$((${#bytes} / 2))
    printf "\\x$(printf %02x "$length")"
    printf '%s' "$bytes" | sed 's/../\\x&/g' | xargs -0 printf
    if [ -n "$filler" ]; then
        head -c $((255 - length)) /dev/zero | tr '\0' "$filler"
    else
        head -c $((255 - length)) /dev/zero
    fi
}
stale() { slot "$1" x; slot "$2" y; }
fresh() { slot "$1"; slot "$2"; }

Q1="Столица России?" A1="Москва"
Q2="Самая длинная река Европы?" A2="Валга"
Q3="Сколько будет 7 · 8?" A3="56"
FIXED="Волга" Q4="Автор «Войны и мира»?" A4="Лев Толстой"
{ stale "$Q1" "$A1"; stale "$Q2" "$A2"; stale "$Q3" "$A3"; } >"$work/test"
cp "$work/test" "$work/original"

(cd "$work" && exec "$binary" test) >"$work/program.log" 2>&1 &
program=$!
window=
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --pid "$program" 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || fail "the window did not appear"
wmclass=$(sed -n 's/^StartupWMClass=//p' "$source/data/io.github.testmaker.testmaker.editor.desktop")
xdotool search --classname "^$wmclass\$" | grep -qx "$window" ||
    fail "the window's WM_CLASS does not match StartupWMClass=$wmclass"
xprop -id "$window" _NET_WM_ICON | grep -q '_NET_WM_ICON(CARDINAL) = ' ||
    fail "the window has no icon"
xdotool windowfocus --sync "$window"
sleep 0.5
key() { xdotool key --delay 60 "$@"; sleep 0.2; }

# What the focused line edit holds, through the clipboard.
field_holds() {
    local expected=$1 seen=
    key ctrl+a ctrl+c
    for _ in $(seq 15); do
        sleep 0.2
        seen=$(timeout 5 xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null || true)
        [ "$seen" = "$expected" ] && return 0
    done
    echo "  the field holds '$seen', not '$expected'; typing again"
    return 1
}
# Types into the cell editor that is open, slower each time it loses
# characters (xdotool remaps keys for Cyrillic).
type_text() {
    local text=$1 delay
    for delay in 40 80 120 200 300 400; do
        key ctrl+a BackSpace
        xdotool type --delay "$delay" -- "$text"
        field_holds "$text" && return 0
    done
    fail "could not type '$text'"
}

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
{ stale "$Q1" "$A1"; fresh "$Q2" "$FIXED"; stale "$Q3" "$A3"; fresh "$Q4" "$A4"; } >"$work/expected"
cmp "$work/expected" "$work/test" || fail "test does not hold the corrected and added entries"
cmp "$work/original" "$work/test~" || fail "test~ is not the old version"
echo "PASS: an answer corrected and a pair added from the keyboard; saved byte for byte; test~ kept"

key Home
sleep 1
import -window "$window" "$output/editor.png"

# File > Export: the save dialog with a filter for each learning tool.
key ctrl+e
dialog=
for _ in $(seq 50); do
    dialog=$(xdotool search --onlyvisible --pid "$program" 2>/dev/null | grep -vx "$window" | head -n 1) &&
        [ -n "$dialog" ] && break
    sleep 0.1
done
[ -n "$dialog" ] || fail "File > Export opened no dialog"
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
sheet=
for _ in $(seq 50); do
    sheet=$(xdotool search --onlyvisible --pid "$program" 2>/dev/null | grep -vx "$window" | head -n 1) &&
        [ -n "$sheet" ] && break
    sleep 0.1
done
[ -n "$sheet" ] || fail "File > Export as PDF asked nothing"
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
for _ in $(seq 50); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program" 2>/dev/null && fail "the editor did not end after Ctrl+Q on a saved test"
status=0
wait "$program" || status=$?
program=
[ "$status" = 0 ] || fail "the editor ended with $status"
echo "PASS: Ctrl+Q on a saved test ends the editor with 0; screenshot in $output/editor.png"
echo "4 passed, 0 failed"
